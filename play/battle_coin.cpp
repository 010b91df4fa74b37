/*
 * Runs one dropped coin from its throw to its removal. init chooses the picture by kind and starts
 * a single action sequence: flight, landing, a wait, then collection. Once landed, a swipe through
 * CheckTouch can collect it earlier; both ways meet in RemoveCoin, which lets the first one
 * through. The picture then gives way to a floating text, and the node removes itself when the
 * text is done.
 */
#include "play/battle_coin.h"

#include "app/document.h"
#include "core/game_data.h"
#include "core/share_records.h"
#include "engine/actions.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widgets.h"
#include "play/animation_object.h"
#include "play/base_scene.h"

namespace {

constexpr const char* kBattleCoinPosition = "Battle_Coin";
// The flight: a relative cubic curve up to kFlightHeight and down to a
// random point beside and below the start.
constexpr float kFlightHeight = 350.0f;
constexpr int kFlightXMin = -200;
constexpr int kFlightXEnd = 201;
constexpr int kFlightYMin = -100;
constexpr int kFlightYEnd = -70;
constexpr float kFlightTimeMin = 0.5f;
constexpr float kFlightTimeEnd = 1.0f;
// The floating text.
constexpr int kStoneFontKind = 1;
constexpr float kGoldTextY = 50.0f;
constexpr float kGoldTextScale = 1.5f;
constexpr float kTextWait = 0.3f;
constexpr float kTextFade = 0.5f;
constexpr float kTextRise = 100.0f;

}  // namespace

BattleCoin* BattleCoin::create(int kind, Number value) {
    auto* coin = new BattleCoin();
    if (!coin->init(kind, value)) {
        coin->release();
        return nullptr;
    }
    coin->autorelease();
    return coin;
}

BattleCoin::~BattleCoin() {
    if (image != nullptr) {
        image->release();
    }
}

// Use this instead of the bare field. A picture can remove itself from the coin; the coin's own
// reference keeps the pointer valid until the lost parent is noticed here, and the field is then
// cleared.
eng::Node* BattleCoin::Picture() {
    if (image != nullptr && image->getParent() != this) {
        image->release();
        image = nullptr;
    }
    return image;
}

void BattleCoin::DropPicture() {
    if (Picture() != nullptr) {
        image->removeFromParent();
        image->release();
        image = nullptr;
    }
}

bool BattleCoin::init(int coinKind, Number coinValue) {
    if (!eng::Node::init()) {
        return false;
    }
    Document* doc = Document::getInstance();
    GameData* gd = GameData::getInstance();
    kind = coinKind;
    // The meaning depends on the kind: an amount for Gold and Gem, but the index of a weapon or
    // hero record for the two stones.
    value = coinValue;
    setPosition(doc->getDataPointValue(DataTable::Position, kBattleCoinPosition));

    std::string frame;
    float scale = 1.0f;
    switch (kind) {
        case Gold:
            image = AnimationObject::createWithIndex(kGoldAnimation);
            // The gold bonus is applied once, here, so value already includes it when the coin is
            // collected.
            value *= Document::PercentIntToFloat(gd->statData.goldPercent);
            break;
        case WeaponStone:
            if (const Share::Weapon* weapon = gd->getWeaponData(value.getFullInt())) {
                frame = weapon->Image;
            }
            scale = kStoneScale;
            break;
        case CharacterStone:
            if (const Share::Character* hero = gd->getCharacterData(value.getFullInt())) {
                frame = hero->StoneImage;
            }
            scale = kStoneScale;
            break;
        case Gem:
            frame = doc->getDataStringValue(DataTable::FileName, kGemImageKey);
            break;
        default:
            break;
    }
    // Gold has its animation already. For the other kinds a missing image is reported and the coin
    // still flies and collects itself; it just cannot be swiped, since CheckTouch needs a picture.
    if (kind != Gold) {
        if (eng::SpriteFrameCache::Instance().hasSpriteFrame(frame)) {
            image = eng::Sprite::createWithSpriteFrameName(frame);
        }
        if (image == nullptr) {
            Document::ShowMessage("%s -- IMAGE MISSING", frame.c_str());
        } else {
            image->setScale(scale);
        }
    }

    float x = static_cast<float>(doc->Random(kFlightXMin, kFlightXEnd));
    float y = static_cast<float>(doc->Random(kFlightYMin, kFlightYEnd));
    float seconds = doc->Random(kFlightTimeMin, kFlightTimeEnd);
    // All points are relative to the start. With x = 120 and y = -80 the coin ends at (120, -80);
    // halfway it is 0.75 * 350 - 80 / 8 = 252.5 above the start, as the curve is only drawn
    // towards the 350 of its control points.
    eng::BezierPath path{eng::Vec2(0.0f, kFlightHeight), eng::Vec2(x, kFlightHeight),
                         eng::Vec2(x, y)};
    if (image != nullptr) {
        // The coin's own reference, besides the one the parent holds. It is given back in Picture,
        // DropPicture or the destructor, whichever comes first.
        image->retain();
        addChild(image);
    }
    // Landing has to come before the wait, because CheckTouch accepts a coin only in the Landed
    // state. A coin nobody swipes is collected when kSelfCollectDelay has passed after landing.
    runAction(eng::Sequence::create({
        eng::BezierBy::create(seconds, path),
        eng::CallFunction::create([this] { StopAnimation(); }),
        eng::Delay::create(kSelfCollectDelay),
        eng::CallFunction::create([this] { RemoveCoin(); }),
    }));
    return true;
}

void BattleCoin::StopAnimation() {
    ChangeState(Landed);
    if (kind == Gold) {
        if (auto* spin = dynamic_cast<AnimationObject*>(Picture())) {
            spin->Stop();
        }
    }
}

void BattleCoin::ChangeState(State next) {
    state = next;
}

void BattleCoin::CheckTouch(const eng::Vec2& point) {
    eng::Node* picture = Picture();
    if (state != Landed || picture == nullptr) {
        return;
    }
    eng::Vec2 origin = picture->convertToWorldSpace(eng::Vec2(0.0f, 0.0f));
    const eng::Size& size = picture->getContentSize();
    eng::Rect rect(origin.x, origin.y, size.width, size.height);
    if (!rect.containsPoint(point)) {
        return;
    }
    // Set at once, so further touch points before the next action step are turned away.
    ChangeState(Touched);
    // Collecting makes the scene forget this coin, while the scene may still be going through its
    // coin list for the swipe test. Running it as an action puts that off until the test is over.
    runAction(eng::CallFunction::create([this] { RemoveCoin(); }));
}

void BattleCoin::RemoveCoin() {
    // Both the swipe and the timer lead here. Whichever comes second stops at this test, so gold
    // is not paid twice.
    if (state == Collected) {
        return;
    }
    Document* doc = Document::getInstance();
    doc->PlayEffect(kCollectSound);
    ChangeState(Collected);
    int sceneType = doc->getCurrentSceneType();
    if (sceneType == SceneType::Battle) {
        // Drops the pending self-collect step. This must precede CreateMoneyText, whose leaving
        // action runs on this same node.
        stopAllActions();
        if (kind == Gold) {
            // The text later shows what AddMoney returns, not the amount passed in. This is the
            // one branch here that adds money.
            value = GameData::getInstance()->AddMoney(value);
        }
    } else if (sceneType == SceneType::World) {
        stopAllActions();
    }
    DropPicture();
    if (auto* scene = dynamic_cast<BaseScene*>(doc->getCurrentScene())) {
        // The coin leaves the scene's list now but stays on the field as the parent of its text.
        scene->RemoveCoin(this);
    }
    CreateMoneyText();
}

void BattleCoin::CreateMoneyText() {
    Document* doc = Document::getInstance();
    GameData* gd = GameData::getInstance();
    eng::BitmapText* text = nullptr;
    switch (kind) {
        case Gold:
            // An amount of zero or less gets no text, and the coin then takes the short way out
            // below.
            if (value > Number(0)) {
                text = eng::BitmapText::create("+" + value.getString(), kGoldFont);
                text->setPosition(0.0f, kGoldTextY);
                text->setScale(kGoldTextScale);
            }
            break;
        case WeaponStone:
        case CharacterStone: {
            std::string name;
            if (kind == WeaponStone) {
                if (const Share::Weapon* weapon = gd->getWeaponData(value.getFullInt())) {
                    name = weapon->name;
                }
            } else if (const Share::Character* hero = gd->getCharacterData(value.getFullInt())) {
                name = hero->name;
            }
            text = eng::BitmapText::create(name + " " + doc->getDataDialogString(kStoneTextKey),
                                           doc->GetFontData(kStoneFontKind));
            break;
        }
        case Gem:
            text = eng::BitmapText::create("+ " + std::to_string(value.getFullInt()), kGoldFont);
            break;
        default:
            break;
    }
    if (text == nullptr) {
        // Nothing to show: the coin leaves at its next action step instead of
        // lying on the field for ever.
        runAction(eng::RemoveSelf::create());
        return;
    }
    addChild(text);
    moneyText_ = text;
    text->runAction(eng::Sequence::create({
        eng::Delay::create(kTextWait),
        eng::Spawn::create({eng::FadeOut::create(kTextFade),
                            eng::MoveBy::create(kTextFade, eng::Vec2(0.0f, kTextRise))}),
    }));
    // The coin must outlast its child text: 0.3 seconds of waiting plus 0.5 of fading make 0.8
    // before it goes.
    runAction(eng::Sequence::create({
        eng::Delay::create(kTextWait + kTextFade),
        eng::RemoveSelf::create(),
    }));
}
