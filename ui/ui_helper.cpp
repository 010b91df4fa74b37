/*
 * Arranges widgets, fills images and gauges, keeps scroll sliders in step, runs small effects and
 * turns game values into display text for the screens. Layout parts are found by name, so copying,
 * lining up and guide replacement depend on matching names; CopyWidget has to run before
 * LineWidget, which moves the copies it made. Texts come from Document's dialog strings and level
 * data from GameData, while the state kept here is the single instance pointer. A missing widget
 * generally makes a call do nothing, so callers can pass on lookup results directly.
 */
#include "ui/ui_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/goblin_fairy_events.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "play/animation_object.h"
#include "ui/common_popups.h"

namespace {

// printf into a string, for the program's own formats only.
template <class... Args>
std::string Format(const char* format, Args... args) {
    // Texts of up to 255 characters fit here and need one pass. Longer ones are measured by this
    // first call and then printed again into a string of the exact size.
    char buffer[256];
    int size = std::snprintf(buffer, sizeof buffer, format, args...);
    if (size < 0) {
        return std::string();
    }
    if (static_cast<size_t>(size) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(size));
    }
    // One extra byte for the terminator snprintf writes; the resize below drops it again so the
    // string's length matches its text.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, args...);
    out.resize(static_cast<size_t>(size));
    return out;
}

// Callers with numbered variants, such as the mastery and statue texts, pass the type as the
// index; plain keys keep -1.
std::string DialogText(const std::string& key, int index = -1) {
    return Document::getInstance()->getDataDialogString(key, index);
}

constexpr const char* kGradeStar = "Img_Grade_Star.png";
// An owned hero or weapon at this grade or above needs no more stones, so ChangeStone shows a bare
// count for it.
constexpr int kTopGrade = 5;

}  // namespace

UIHelper* UIHelper::helper = nullptr;

// Creates the instance on first use, without locking, so calls have to stay on one thread. After
// the instance is deleted, the next call makes a new one.
UIHelper* UIHelper::getInstance() {
    if (helper == nullptr) {
        helper = new UIHelper();
    }
    return helper;
}

UIHelper::~UIHelper() {
    // Clears the pointer only when it refers to this object, so destroying another instance leaves
    // the shared one reachable.
    if (helper == this) {
        helper = nullptr;
    }
}

void UIHelper::ReportChildNotFound(eng::Node* parent, const std::string& name) {
    // A null parent is reported with an empty name, so the message still tells which child was
    // wanted.
    std::string parentName = parent != nullptr ? parent->getName() : std::string();
    Document::ShowMessage("UI -- Child Not Found( %s-%s )", parentName.c_str(), name.c_str());
}

// ---- layouts and lookups ----

std::string UIHelper::getUIFileName(const std::string& name, bool exportFile) {
    // "Main_Skill" becomes "UI/Main_Skill.ExportJson" with exportFile set and "UI/Main_Skill.json"
    // without.
    return "UI/" + name + (exportFile ? ".ExportJson" : ".json");
}

// ---- copying and lining up ----

void UIHelper::CopyWidget(eng::Widget* parent, int count, const std::string& name) {
    if (parent == nullptr) {
        return;
    }
    eng::Widget* source = FindChild<eng::Widget>(parent, name);
    if (source == nullptr) {
        return;
    }
    // The copies are named from 0, so "Star" with a count of 3 gives "Star_0" to "Star_2", all at
    // the source's z order. LineWidget looks them up by these names.
    for (int i = 0; i < count; ++i) {
        eng::Widget* copy = source->clone();
        copy->setName(Format("%s_%d", name.c_str(), i));
        parent->addChild(copy, source->getLocalZOrder());
    }
    // Disabled only after the loop: the source is a template, and cloning it afterwards would
    // start from a disabled widget.
    source->setEnabled(false);
}

// Distance of item i (from 0) from the centre of a row of count items. An odd count has a middle
// item at 0: five items at spacing 15 give -30, -15, 0, 15 and 30.
int UIHelper::LineOffset(int i, int count, int spacing) {
    if (count % 2 != 0) {
        return (i - count / 2) * spacing;
    }
    // An even count has its centre between two items. For four items at spacing 15 the middle is
    // 2.5, the truncated steps are -1, 0, 0 and 1, and half a spacing (7 in whole numbers) is
    // added outwards, giving -22, -7, 7 and 22.
    double middle = (count + 1) / 2.0;
    int offset = spacing * static_cast<int>(std::trunc(i + 1 - middle));
    if (i + 1 > middle) {
        offset += spacing / 2;
    } else if (i + 1 < middle) {
        offset -= spacing / 2;
    }
    return offset;
}

// Spreads the copies made by CopyWidget around the position they already have. Only first 0 and
// direction 0 are handled; other values leave the row as it is.
void UIHelper::LineWidget(eng::Widget* parent, int count, const std::string& name, int first,
                          int spacing, int direction) {
    if (parent == nullptr || first != 0 || direction != 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        eng::Widget* copy = FindChild<eng::Widget>(parent, Format("%s_%d", name.c_str(), i));
        if (copy != nullptr) {
            // The offset is added to the current position, so a second call on the same copies
            // would spread them further.
            copy->setPositionX(copy->getPositionX() + LineOffset(i, count, spacing));
        }
    }
}

// Visits children before their parent, so fn runs on a node after its whole subtree is done and
// the node is not touched again afterwards. The copied list holds plain pointers: fn must not
// destroy a sibling that is still waiting its turn.
void UIHelper::Recursive(eng::Node* node, const std::function<void(eng::Node*)>& fn) {
    if (node == nullptr) {
        return;
    }
    // A copy: fn may change the tree.
    std::vector<eng::Node*> children = node->getChildren();
    for (eng::Node* child : children) {
        Recursive(child, fn);
    }
    fn(node);
}

// Uses the text a label holds as its dialog key and replaces it with the result. Labels with a tag
// of 0 or more keep their text. Run it once per tree, as a second pass would take the translated
// text for a key.
void UIHelper::TranslateText(eng::Widget* root) {
    Recursive(root, [](eng::Node* node) {
        auto* label = dynamic_cast<eng::BitmapText*>(node);
        if (label != nullptr && label->getTag() < 0) {
            label->setString(DialogText(label->getString(), -1));
        }
    });
}

// Puts node in the place of a placeholder: the guide, a direct child of parent, is removed and
// node takes over its position and z order. Without such a guide a message is shown and node stays
// where it was.
void UIHelper::AddChildFindGuide(eng::Widget* parent, eng::Node* node, const std::string& guide) {
    if (parent == nullptr || node == nullptr) {
        return;
    }
    eng::Node* place = parent->getChildByName(guide);
    if (place == nullptr) {
        Document::ShowMessage("ERROR - Not Find Guide :: %s", guide.c_str());
        return;
    }
    // Position and z order are copied out first, because removing the guide may destroy it.
    eng::Vec2 position = place->getPosition();
    int z = place->getLocalZOrder();
    // Holds node through the move; leaving its old parent could otherwise drop the last reference
    // before the new parent takes it. The release at the end balances this.
    node->retain();
    parent->removeChild(place);
    if (node->getParent() != nullptr) {
        // Moved, not torn down: its actions go on in the new place.
        node->removeFromParentAndCleanup(false);
    }
    parent->addChild(node, z);
    node->setPosition(position);
    node->release();
}

// The part's own name serves as the guide name, so the placeholder in the layout must be named
// like the part that replaces it.
void UIHelper::AddChildFindGuide(eng::Widget* parent, eng::Widget* part) {
    if (part == nullptr) {
        return;
    }
    std::string guide = part->getName();
    AddChildFindGuide(parent, part, guide);
}

// Unlike AddChildFindGuide, this keeps the placeholder: the part's widget is added inside the
// child of the same name.
void UIHelper::AddChildName(eng::Widget* parent, UIRoot* part) {
    if (parent == nullptr || part == nullptr || part->widget == nullptr) {
        return;
    }
    eng::Widget* holder = FindChild<eng::Widget>(parent, part->widget->getName());
    if (holder != nullptr) {
        holder->addChild(part->widget);
    }
}

// ---- images and effects ----

void UIHelper::SetImage(eng::Widget* holder, const std::string& frame) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    holder->addChild(eng::ImageView::create(frame));
}

void UIHelper::SetImageWithColor(eng::Widget* holder, const std::string& frame,
                                 const eng::Color3B& color) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    eng::ImageView* image = eng::ImageView::create(frame);
    image->setColor(color);
    holder->addChild(image);
}

void UIHelper::SetGradeImage(eng::ListView* list, int count) {
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    // The negative margin makes neighbouring stars overlap by 10 units.
    list->setItemMargin(-10.0f);
    for (int i = 0; i < count; ++i) {
        list->pushBackItem(eng::ImageView::create(kGradeStar));
    }
}

void UIHelper::SetGradeImage(eng::Widget* holder, int count) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    // A template for CopyWidget, which needs a named child to clone. Three stars end up at offsets
    // -15, 0 and 15 from where it stands.
    eng::ImageView* star = eng::ImageView::create(kGradeStar);
    star->setName("Star");
    holder->addChild(star);
    CopyWidget(holder, count, "Star");
    LineWidget(holder, count, "Star", 0, 15, 0);
    // The template is not one of the counted stars, so it removes itself once the copies exist.
    star->runAction(eng::RemoveSelf::create());
}

// Clears the holder in both cases, so switching off removes the running effect and switching on
// again restarts it instead of stacking a second one.
void UIHelper::SetEffect(eng::Widget* holder, bool on, int index) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    if (on) {
        holder->addChild(AnimationObject::createWithIndex(index, nullptr));
    }
}

// ---- actions ----

void UIHelper::RunBalloonAction(eng::Widget* balloon) {
    if (balloon == nullptr) {
        return;
    }
    // A balloon shown again starts over instead of racing its earlier run.
    balloon->stopAllActions();
    // The previous run ends hidden, or may have been stopped at some scale in between, so both are
    // reset before the new run. The balloon grows for 0.2 seconds, stays for 4 and shrinks for
    // 0.2, 4.4 seconds in all.
    balloon->setVisible(true);
    balloon->setScale(0.0f);
    balloon->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.0f), eng::Delay::create(4.0f),
                               eng::ScaleTo::create(0.2f, 0.0f), eng::Hide::create()}));
}

void UIHelper::TouchEnabledCallback(eng::Widget* sender, eng::TouchEventType event,
                                    eng::Widget* target) {
    if (sender == nullptr || !sender->isBright() || target == nullptr) {
        return;
    }
    switch (event) {
        case eng::TouchEventType::kBegan:
            target->setEnabled(true);
            break;
        case eng::TouchEventType::kEnded:
        // A cancelled touch counts as an end; otherwise the target would stay enabled when the
        // touch is taken away from the sender.
        case eng::TouchEventType::kCancelled:
            target->setEnabled(false);
            break;
        case eng::TouchEventType::kMoved:
            break;
    }
}

// ---- scroll views ----

void UIHelper::ScrollViewEnableCheck(eng::ScrollView* view) {
    if (view == nullptr) {
        return;
    }
    view->getInnerContainer()->sortAllChildren();
    // The slider belonging to a view is kept as the view's user object. It is enabled only when
    // there are children and the content is longer than the view in the scroll direction.
    if (auto* slider = dynamic_cast<eng::Slider*>(view->getUserObject())) {
        const eng::Size& inner = view->getInnerContainerSize();
        const eng::Size& size = view->getContentSize();
        bool longer = view->isVertical() ? inner.height > size.height : inner.width > size.width;
        slider->setEnabled(view->getChildrenCount() > 0 && longer);
    }
    // After the current layout pass: the view's own action, so it dies with it.
    view->runAction(eng::CallFunction::create([view] {
        UIHelper::getInstance()->ScrollViewSliderChangeCallback(view,
                                                                eng::ScrollEventType::kScrolling);
    }));
}

// Moves the slider to match the scroll position. Reaching the top sets 0 directly; apart from that
// only plain scrolling events are followed.
void UIHelper::ScrollViewSliderChangeCallback(eng::Widget* sender, eng::ScrollEventType event) {
    auto* view = dynamic_cast<eng::ScrollView*>(sender);
    if (view == nullptr) {
        return;
    }
    auto* slider = dynamic_cast<eng::Slider*>(view->getUserObject());
    if (slider == nullptr) {
        return;
    }
    if (event == eng::ScrollEventType::kScrollToTop) {
        slider->setPercent(0.0f);
        return;
    }
    if (event != eng::ScrollEventType::kScrolling) {
        return;
    }
    const eng::Size& inner = view->getInnerContainerSize();
    const eng::Size& size = view->getContentSize();
    eng::Vec2 position = view->getInnerContainerPosition();
    float percent = 0.0f;
    if (view->isVertical()) {
        // The inner container's y runs from d at the top to 0 at the bottom. With a view of 400
        // and content of 1000, d is -600, so y = -600 gives 0, -300 gives 50 and 0 gives 100.
        // Equal heights give 0 instead of a division by zero.
        float d = size.height - inner.height;
        percent = d == 0.0f ? 0.0f : (position.y - d) * 100.0f / -d;
    } else {
        // Sideways, x runs from 0 down to -w: with w = 600, x = -150 gives 25 percent.
        float w = inner.width - size.width;
        percent = w == 0.0f ? 0.0f : -(position.x / w) * 100.0f;
    }
    slider->setPercent(static_cast<float>(static_cast<int>(percent)));
}

// Tells whether the item at index lies in the window around the current scroll position, which
// lets a caller limit work to those items. The first child's size stands for all items, so they
// should be equally long; an empty view or a zero-sized item gives false.
bool UIHelper::ScrollViewShowOnlyEnable(int index, eng::ScrollView* view, int shown,
                                        bool vertical) {
    if (view == nullptr) {
        return false;
    }
    const std::vector<eng::Node*>& items = view->getChildren();
    if (items.empty()) {
        return false;
    }
    const eng::Size& row = items.front()->getContentSize();
    const eng::Size& inner = view->getInnerContainerSize();
    const eng::Size& size = view->getContentSize();
    eng::Vec2 position = view->getInnerContainerPosition();
    if (vertical) {
        if (row.height <= 0.0f) {
            return false;
        }
        // The scrolled distance in rows, less one, so the window starts a row early. With rows of
        // 100, scrolled by 250, first is 1 and a shown of 4 accepts 1 to 5.
        int first = static_cast<int>(
            std::trunc((position.y - (size.height - inner.height)) / row.height - 1.0f));
        return first <= index && index <= first + shown;
    }
    if (row.width <= 0.0f) {
        return false;
    }
    int first = static_cast<int>(std::trunc(-position.x / row.width - 1.0f));
    // The horizontal window reaches one item further than the vertical one: first 1 and shown 4
    // accept 1 to 6.
    return first <= index && index <= first + shown + 1;
}

// ---- text formatters ----

std::string UIHelper::CString(Number value) {
    return value.getString();
}

std::string UIHelper::CString(int value) {
    return Format("%d", value);
}

std::string UIHelper::CString1(float value) {
    return Format("%.1f", static_cast<double>(value));
}

std::string UIHelper::CString2(float value) {
    return Format("%.2f", static_cast<double>(value));
}

std::string UIHelper::CStringP(int value) {
    return Format("%d%%", value);
}

std::string UIHelper::CStringP(float value) {
    return Format("%.1f%%", static_cast<double>(value));
}

std::string UIHelper::CStringP2(float value) {
    return Format("%.2f%%", static_cast<double>(value));
}

std::string UIHelper::CStringS(float seconds) {
    // The temporary dialog string lives until the whole expression ends, so its c_str() stays
    // valid while Format reads it, even on the second pass.
    return Format("%.0f%s", static_cast<double>(seconds), DialogText("Sec").c_str());
}

std::string UIHelper::CStringB1(float multiplier) {
    return Format("%.1f%s", static_cast<double>(multiplier), DialogText("Mul").c_str());
}

// Some mastery types hold their value as a whole number of tenths or hundredths: 125 reads "12.5"
// for type 5 and "1.25" for type 4. Other types print the number as it is.
std::string UIHelper::StringMasteryData(int type, Number value) {
    switch (type) {
        case 5:
        case 6:
        case 8:
        case 10:
        case 13:
        case 16:
        case 17:
            return Format("%.1f", static_cast<double>(value.getFullInt()) / 10.0);
        case 4:
        case 14:
            return Format("%.2f", static_cast<double>(value.getFullInt()) / 100.0);
        default:
            return value.getString();
    }
}

std::string UIHelper::StringMasteryExp(int type, Number value) {
    std::string text = DialogText("MasteryTypeExp", type);
    const LevelData& level = GameData::getInstance()->levelData;
    // The level data values go in first, because the text is then used as the format for the
    // mastery's own value.
    Document::ReplaceString(101, text, Format("%d", level.special_dps_multi));
    Document::ReplaceString(102, text, Format("%d", level.special_clk_multi));
    return FormatChecked("MasteryTypeExp" + std::to_string(type), text,
                         {StringMasteryData(type, value)});
}

std::string UIHelper::StringMasteryExp(Resource::Mastery* mastery) {
    if (mastery == nullptr || mastery->share == nullptr) {
        return std::string();
    }
    return StringMasteryExp(mastery->share->type, mastery->value);
}

std::string UIHelper::StringStatueData(int abilityType, float value) {
    // Also the format for types not listed below. Whichever case is chosen, the format must take
    // exactly one double, since that is all Format is given. A value of 12.5 reads "12.50%" for
    // type 9 and "+12.50" for type 12.
    const char* format = "%.0f%%";
    switch (abilityType) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 13:
        case 16:
            format = "+%.0f%%";
            break;
        case 9:
        case 15:
            format = "%.2f%%";
            break;
        case 10:
        case 17:
        case 18:
            format = "%.0f";
            break;
        case 11:
        case 14:
            format = "+%.2f%%";
            break;
        case 12:
            format = "+%.2f";
            break;
        default:
            break;
    }
    return Format(format, static_cast<double>(value));
}

std::string UIHelper::StringStatueExp(int abilityType, float value) {
    return FormatChecked("StatueAbilityType" + std::to_string(abilityType),
                         DialogText("StatueAbilityType", abilityType),
                         {StringStatueData(abilityType, value)});
}

// Gives the whole ability sentence with the value filled in, not the bare number the overload with
// a type returns.
std::string UIHelper::StringStatueData(Resource::Statue* statue) {
    if (statue == nullptr || statue->share == nullptr) {
        return std::string();
    }
    return StringStatueExp(statue->share->abil_type, statue->value);
}

// ---- soul-stone gauges ----

namespace {

// Fills the label and bar and returns whether the stones suffice for the next grade. At the top
// grade the bar is full but the result is false, as there is nothing left to raise. The result
// does not depend on the label or bar being there.
bool FillStoneGauge(bool topGrade, int owned, int need, eng::LoadingBar* bar,
                    eng::BitmapText* label) {
    if (topGrade) {
        UIHelper::SetText(label, Format("%d%s", owned, DialogText("EA").c_str()));
        if (bar != nullptr) {
            bar->setPercent(100.0f);
        }
        return false;
    }
    UIHelper::SetText(label, Format("%d/%d", owned, need));
    if (bar != nullptr) {
        // Nothing needed is a full gauge.
        float percent =
            need > 0 ? static_cast<float>(std::min(owned, need)) / need * 100.0f : 100.0f;
        bar->setPercent(percent);
    }
    return owned >= need;
}

}  // namespace

bool UIHelper::ChangeStone(Resource::Character* hero, eng::LoadingBar* bar,
                           eng::BitmapText* label) {
    if (hero == nullptr) {
        return false;
    }
    // No stone record counts as zero stones.
    int owned = hero->stoneRecord != nullptr ? hero->stoneRecord->num : 0;
    // Grade alone is not enough: a hero not yet owned still needs its stones, whatever its grade.
    // The needed number is not looked up at the top.
    bool top = hero->owned && hero->grade >= kTopGrade;
    int need = top ? 0 : GameData::getInstance()->getEvolNum(hero);
    return FillStoneGauge(top, owned, need, bar, label);
}

bool UIHelper::ChangeStone(Resource::Weapon* weapon, eng::LoadingBar* bar, eng::BitmapText* label) {
    if (weapon == nullptr) {
        return false;
    }
    int owned = weapon->stoneRecord != nullptr ? weapon->stoneRecord->num : 0;
    bool top = weapon->owned && weapon->grade >= kTopGrade;
    int need = top ? 0 : GameData::getInstance()->getEvolNum(weapon);
    return FillStoneGauge(top, owned, need, bar, label);
}

// ---- factories ----

UIPopupCommon* UIHelper::CreatePopup(int kind, std::string text, TouchHandler ok,
                                     TouchHandler cancel, int owner) {
    // Rejected before anything is allocated, so an unknown kind yields null and callers have to
    // allow for it. The cancel handler is used only by the OkCancel kind.
    if (kind != UIPopupCommon::OkOnly && kind != UIPopupCommon::OkCancel) {
        return nullptr;
    }
    auto* popup = new UIPopupCommon();
    if (kind == UIPopupCommon::OkOnly) {
        popup->InitWithOK(text, std::move(ok), owner);
    } else {
        popup->InitWithOKCancel(text, std::move(ok), std::move(cancel), owner);
    }
    return popup;
}

AlarmMessage* UIHelper::CreateAlarmMeesage(UILayer* layer, int kind, std::string text, int z) {
    auto* alarm = new AlarmMessage();
    alarm->Init(layer, kind, text);
    // Without a layer the alarm is still returned, but the caller has to add it somewhere itself.
    if (layer != nullptr) {
        layer->addChild(alarm, z);
    }
    if (alarm->widget != nullptr) {
        alarm->widget->setPosition(330.0f, 610.0f);
    }
    return alarm;
}

// Rebuilds the reward list. Rows appear in the order they are added here: stage, goblin, random
// box. The caller finds each new row in rows under its kind.
void UIHelper::CreateGetItemList(UILayer* layer, UIRoot* parent, eng::ListView* list,
                                 std::map<int, UIRoot*>& rows, bool goblin, bool box,
                                 TouchHandler boxCallback, int area, int stage,
                                 TouchHandler stageCallback) {
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    auto add = [&](int key, BattleUILayer::GetItemList* row) {
        rows[key] = row;
        // A row without a widget is still recorded in rows, but has nothing to show in the list.
        if (row->widget != nullptr) {
            list->pushBackItem(row->widget);
        }
    };
    // Both numbers must be above 0 for a stage row; passing 0 for either leaves it out.
    if (area > 0 && stage > 0) {
        auto* row = new BattleUILayer::GetItemList();
        row->InitWithStage(layer, parent, area, stage, std::move(stageCallback));
        add(BattleUILayer::GetItemList::Stage, row);
    }
    if (goblin) {
        auto* row = new BattleUILayer::GetItemList();
        row->InitWithGoblin(layer, parent);
        add(BattleUILayer::GetItemList::Goblin, row);
    }
    if (box) {
        auto* row = new BattleUILayer::GetItemList();
        row->InitWithRandomBox(layer, parent, std::move(boxCallback));
        add(BattleUILayer::GetItemList::RandomBox, row);
    }
}

void UIHelper::SetText(eng::BitmapText* label, const std::string& text) {
    // An unchanged text leaves the label alone, so screens can call this on each update without
    // setting the same string again.
    if (label != nullptr && label->getString() != text) {
        label->setString(text);
    }
}

void UIHelper::SetChildText(eng::Widget* parent, const std::string& name, const std::string& text) {
    if (parent != nullptr) {
        SetText(FindChild<eng::BitmapText>(parent, name), text);
    }
}
