#pragma once
// BattleScene: the main battle screen.
//
// So far a stand-in with only the calls that the store purchase and the
// answer decoders make on it; tests derive from it to see what is asked.
#include "engine/scene.h"

class BattleUILayer;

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
