#pragma once
// The messenger: a creature standing on the battle screen that says a random
// help message in a speech box every few seconds, and the same creature as a
// still figure for menus. Its skin grows with the world-boss achievements
// cleared: one skin record every three, up to the last.
//
// The battle scene adds the messenger at z order 10 and shows or hides it
// with its HUD. Each show starts the message cycle afresh (the "Respawn"
// movement, then the first message after 3 s, then one every 8 s); each hide
// ends it. A messenger without messages keeps its box shut.
//
// Main thread only.
#include <string>
#include <vector>

#include "engine/armature.h"

namespace eng {
class BitmapText;
class ImageView;
}  // namespace eng

class HelpMonster : public eng::Armature {
public:
    static constexpr const char* kArmatureFile = "Animation/MessengerAnimation.ExportJson";
    static constexpr const char* kMovementIdle = "Idle1";
    static constexpr const char* kMovementRespawn = "Respawn";
    static constexpr const char* kMovementScript1 = "Script1";
    static constexpr const char* kMovementScript2 = "Script2";
    static constexpr const char* kTextBoxImage = "Textbox.png";
    // "%s" is the language code.
    static constexpr const char* kMessageFile = "data/data_help_message_%s.json";
    static constexpr const char* kPositionKey = "Help_Monster";
    static constexpr int kZOrder = 10;  // in the battle scene
    static constexpr int kTextBoxZOrder = 99;
    static constexpr int kAchievementsPerSkin = 3;
    static constexpr int kMaxSkin = 9;
    // The cycle, in seconds: the pause after a show, the box opening, held
    // open and closing, and the time from one message to the next.
    static constexpr float kFirstMessageDelay = 3.0f;
    static constexpr float kBoxScaleSeconds = 0.2f;
    static constexpr float kBoxOpenSeconds = 5.0f;
    static constexpr float kMessageInterval = 8.0f;

    // Autoreleased; never null (missing art gives an empty armature).
    static HelpMonster* create();
    // The skin of that many world-boss achievements.
    static int SkinForAchievements(int achievements);

    bool init() override;
    // Shows the messenger and restarts its message cycle, or hides it and
    // ends the cycle.
    void setVisible(bool visible) override;
    // One message: a script movement, the box opened for 5 s with a random
    // message, and the next one 8 s later.
    void RandomText();

    int getSkin() const { return skin; }
    eng::ImageView* getTextBox() const { return textBox; }
    eng::BitmapText* getMessageText() const { return messageText; }
    const std::vector<std::string>& getMessages() const { return messages; }

private:
    void LoadMessages();
    // Stops the cycle: the messenger's timed calls and the box's scaling.
    void StopCycle();

    eng::ImageView* textBox = nullptr;       // "Textbox.png"
    eng::BitmapText* messageText = nullptr;  // inside the box
    std::vector<std::string> messages;       // the message file's, in order
    int skin = 0;                            // messenger skin record
};

// The messenger as a still figure for menus, in the skin it is given.
class HelpMonsterIcon : public eng::Armature {
public:
    // Autoreleased; never null.
    static HelpMonsterIcon* create(int skin);

    bool init(int skinIndex);
    int getSkin() const { return skin; }

private:
    int skin = 0;
};
