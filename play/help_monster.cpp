/*
 * Animates a messenger that shows random help lines in a speech box, and a silent figure of the
 * same creature for menus. Both load the same armature, take their look from a skin record and
 * fall back to the idle movement when another one completes. The messenger reads its lines once,
 * during set-up, from the file of the current language. Showing it starts a chain of timed calls
 * in which each message schedules the next, and hiding it breaks that chain. The messenger and its
 * box run separate actions, so both must be stopped together.
 */
#include "play/help_monster.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>

#include "app/document.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/file_utils.h"
#include "engine/widgets.h"

namespace {

constexpr float kTextScale = 0.5f;
constexpr float kTextRaise = 10.0f;  // above the box's centre
constexpr float kTextBoxScale = 1.5f;
constexpr float kTextBoxX = 0.0f;
constexpr float kTextBoxY = 160.0f;
constexpr int kGameFont = 0;
const eng::Vec2 kIconAnchor(0.4f, 0.5f);

// Plays "Idle1" whenever a movement completes.
void ReturnToIdle(eng::Armature* armature) {
    // The idle movement is replayed when it completes as well. The callback works on the armature
    // passed to it and captures nothing, so the messenger and the icon can share it.
    armature->setMovementEventCallback(
        [](eng::Armature* source, eng::MovementEventType type, const std::string&) {
            if (type == eng::MovementEventType::kComplete) {
                source->playMovement(HelpMonster::kMovementIdle);
            }
        });
}

void ApplySkin(eng::Armature* armature, int skin) {
    const Share::HelpMonster* record = GameData::getInstance()->getHelpMonsterData(skin);
    // A missing record is reported but does not fail the set-up; the armature keeps the bones it
    // was loaded with.
    if (record == nullptr) {
        Document::ShowMessage("ERROR -- no messenger skin %d", skin);
        return;
    }
    Document::ChangeBone(armature, record->Bone);
}

}  // namespace

HelpMonster* HelpMonster::create() {
    auto* messenger = new HelpMonster();
    if (!messenger->init()) {
        messenger->release();
        return nullptr;
    }
    messenger->autorelease();
    return messenger;
}

int HelpMonster::SkinForAchievements(int achievements) {
    // Integer division gives the steps: 2 achievements give skin 0, 7 give skin 2, and 27 reach
    // the last skin, 9. A count of 40 would give 13 and is capped at 9, and a negative count is
    // treated as 0.
    return std::min(std::max(achievements, 0) / kAchievementsPerSkin, kMaxSkin);
}

bool HelpMonster::init() {
    if (!eng::Armature::init()) {
        return false;
    }
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(kArmatureFile);
    initWithName(Document::getFileNameFromPath(kArmatureFile));

    const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
    skin = SkinForAchievements(account != nullptr ? account->wbAchievementCount : 0);
    ApplySkin(this, skin);
    ReturnToIdle(this);

    Document* doc = Document::getInstance();
    textBox = eng::ImageView::create(kTextBoxImage);
    textBox->setScale(kTextBoxScale);
    textBox->setPosition(kTextBoxX, kTextBoxY);
    messageText = eng::BitmapText::create("", doc->GetFontData(kGameFont));
    messageText->setColor(eng::Color3B(0, 0, 0));
    messageText->setScale(kTextScale);
    const eng::Size& box = textBox->getContentSize();
    messageText->setPosition(box.width / 2.0f, box.height / 2.0f + kTextRaise);
    // The text is a child of the box, so scaling the box to zero hides both, and the text's own
    // scale multiplies with the box's.
    textBox->addChild(messageText);
    addChild(textBox, kTextBoxZOrder);

    LoadMessages();
    setPosition(doc->getDataPointValue(DataTable::Position, kPositionKey));
    return true;
}

void HelpMonster::LoadMessages() {
    char name[128];
    std::snprintf(name, sizeof name, kMessageFile, Document::GetLanguageCode().c_str());
    std::string text = eng::FileUtils::Instance().GetStringFromFile(name);
    rapidjson::Document file;
    file.Parse(text.c_str(), text.size());
    const rapidjson::Value* list = nullptr;
    // Expects an object "HelpMonster" that holds an array "Message". Each level is checked before
    // it is read, so a missing or malformed file ends in the message below with an empty list.
    if (!file.HasParseError() && file.IsObject()) {
        auto root = file.FindMember("HelpMonster");
        if (root != file.MemberEnd() && root->value.IsObject()) {
            auto found = root->value.FindMember("Message");
            if (found != root->value.MemberEnd() && found->value.IsArray()) {
                list = &found->value;
            }
        }
    }
    if (list == nullptr) {
        Document::ShowMessage("%s - Parse Error", name);
        return;
    }
    for (const rapidjson::Value& message : list->GetArray()) {
        // An empty or non-text entry would open an empty box.
        if (message.IsString() && message.GetStringLength() > 0) {
            // Copies the text, because the parsed document is destroyed when this method returns.
            messages.emplace_back(message.GetString(), message.GetStringLength());
        }
    }
}

void HelpMonster::StopCycle() {
    stopAllActions();
    if (textBox != nullptr) {
        textBox->stopAllActions();
    }
}

void HelpMonster::setVisible(bool visible) {
    eng::Armature::setVisible(visible);
    // A show while shown starts the cycle over, as a hide and a show would.
    StopCycle();
    if (!visible) {
        return;
    }
    playMovement(kMovementRespawn);
    if (textBox != nullptr) {
        // A hide may have stopped the box halfway through its scaling, so it is shut here before
        // the new cycle starts.
        textBox->setScale(0.0f);
    }
    runAction(eng::Sequence::create({eng::Delay::create(kFirstMessageDelay),
                                     eng::CallFunction::create([this] { RandomText(); })}));
}

void HelpMonster::RandomText() {
    Document* doc = Document::getInstance();
    playMovement(doc->Random(0, 2) == 0 ? kMovementScript1 : kMovementScript2);
    // Scheduled before the check for messages, so the script movements go on even when there is
    // nothing to say. Each call queues the next, so a call from outside a running cycle would add
    // a second chain.
    runAction(eng::Sequence::create({eng::Delay::create(kMessageInterval),
                                     eng::CallFunction::create([this] { RandomText(); })}));
    if (messages.empty() || textBox == nullptr) {
        return;
    }
    textBox->stopAllActions();
    // Opening, holding and closing take 0.2 + 5 + 0.2 = 5.4 s. That fits in the 8 s between
    // messages, so the box is shut for 2.6 s before the next one.
    textBox->runAction(eng::Sequence::create({
        eng::ScaleTo::create(kBoxScaleSeconds, 1.0f),
        eng::Delay::create(kBoxOpenSeconds),
        eng::ScaleTo::create(kBoxScaleSeconds, 0.0f),
    }));
    // Each pick is independent of the last, so the same message can come twice in a row. The list
    // is known not to be empty here, which keeps the index valid.
    int pick = doc->Random(0, static_cast<int>(messages.size()));
    messageText->setString(messages[static_cast<size_t>(pick)]);
}

HelpMonsterIcon* HelpMonsterIcon::create(int skin) {
    auto* icon = new HelpMonsterIcon();
    if (!icon->init(skin)) {
        icon->release();
        return nullptr;
    }
    icon->autorelease();
    return icon;
}

bool HelpMonsterIcon::init(int skinIndex) {
    if (!eng::Armature::init()) {
        return false;
    }
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(HelpMonster::kArmatureFile);
    initWithName(Document::getFileNameFromPath(HelpMonster::kArmatureFile));
    skin = skinIndex;
    // Set before the first movement, so that the idle movement is started again each time it
    // completes. No box or message cycle is created for the icon.
    ReturnToIdle(this);
    playMovement(HelpMonster::kMovementIdle);
    ApplySkin(this, skin);
    setAnchorPoint(kIconAnchor);
    return true;
}
