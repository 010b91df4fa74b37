#pragma once
// BattleScene: the main battle screen.
//
// So far a stand-in with only the calls that the store purchase, the answer
// decoders and the platform callbacks make on it; tests derive from it to see
// what is asked.
#include <memory>

#include "engine/scene.h"

class BattleUILayer;
struct HttpPayload;

class BattleScene : public eng::Scene {
public:
    // The scene's interface layer, one of its children (may be null).
    BattleUILayer* uiLayer = nullptr;

    // The reconnect scene with the code, switched to at the scene's next
    // action step (never inside the caller).
    virtual void ChangeReconnectScene(int code);
    // Collects every coin still lying on the field; the stand-in has none.
    virtual void RemoveCoinAll() {}
    // Queues the server action for the battle scene (kind 3). The stand-in
    // asks for no answer.
    virtual void DoNetwork(int action, std::unique_ptr<HttpPayload> payload);
};
