#pragma once
// Stand-ins for the battle scene and its interface layer, holding only the
// calls that the store purchase and the answer decoders make on them. The
// battle screen replaces both with the real classes; until then a test
// derives from them to see what the purchase flow asks of the screen.
#include <functional>
#include <string>

#include "engine/scene.h"

class BattleUILayer : public eng::Layer {
public:
    // Queues "Reward_InappBuy" with the four texts for the battle scene. On
    // the answer: a transport failure sends the purchase again
    // (InAppPurchase::Send), a non-zero result goes to the reconnect scene
    // with that code, and result 0 runs the callback.
    virtual void InappReward(const std::string& productId, const std::string& otp,
                             const std::string& receipt, const std::string& signature,
                             std::function<void()> callback);
    // The popup telling that the platform account is linked to another
    // player; the stand-in shows nothing.
    virtual void CreatePopupNativeLoginExist() {}
};

class BattleScene : public eng::Scene {
public:
    // The scene's interface layer, one of its children (may be null).
    BattleUILayer* uiLayer = nullptr;

    // The reconnect scene with the code, switched to at the scene's next
    // action step (never inside the caller).
    virtual void ChangeReconnectScene(int code);
    // Collects every coin still lying on the field; the stand-in has none.
    virtual void RemoveCoinAll() {}
};
