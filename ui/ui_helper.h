#pragma once
// UIHelper: the toolbox of every UI part. It names layout files, finds
// widgets by name (a miss is shown as a toast and the caller goes on with
// null), clones and lines up repeated widgets, fills image holders, grade
// stars and effect holders, runs the hint-balloon animation, keeps scroll
// views and their sliders in step, formats numbers and the mastery and
// artifact values, draws the soul-stone gauges, and builds the common
// dialog, the alarm banner and the where-to-get list.
//
// It holds no state. One instance, made by getInstance(); the application's
// shutdown deletes it (`delete UIHelper::helper`), which clears the pointer.
//
// Null holders, lists and nodes are accepted everywhere and do nothing.
// Texts come from the controller's dialog and UI tables; data texts used as
// printf formats go through the checked formatter.
//
// Main thread only.
#include <functional>
#include <map>
#include <string>

#include "core/number.h"
#include "core/resource_records.h"
#include "engine/geometry.h"
#include "engine/scroll_view.h"
#include "engine/widget.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

class UIPopupCommon;
class AlarmMessage;

class UIHelper {
public:
    static UIHelper* helper;
    static UIHelper* getInstance();

    UIHelper() = default;
    ~UIHelper();
    UIHelper(const UIHelper&) = delete;
    UIHelper& operator=(const UIHelper&) = delete;

    // ---- layouts and lookups ----
    // "UI/<name>.ExportJson", or "UI/<name>.json" when exportFile is false.
    std::string getUIFileName(const std::string& name, bool exportFile = true);

    // The direct child of that name, of kind T. A miss (no such child, or a
    // child of another kind) shows "UI -- Child Not Found( <parent>-<name> )"
    // and gives null.
    template <class T = eng::Widget>
    T* FindChild(eng::Node* parent, const std::string& name) {
        T* child = parent != nullptr ? dynamic_cast<T*>(parent->getChildByName(name)) : nullptr;
        if (child == nullptr) {
            ReportChildNotFound(parent, name);
        }
        return child;
    }

    // ---- labels and buttons ----
    // Sets the label's text when it differs; a null label does nothing.
    static void SetText(eng::BitmapText* label, const std::string& text);
    // SetText on the parent's child label of that name (a miss is reported);
    // a null parent does nothing.
    void SetChildText(eng::Widget* parent, const std::string& name, const std::string& text);
    // A completed tap on a bright widget: what every button handler acts on.
    static bool IsTap(eng::Widget* sender, eng::TouchEventType event) {
        return sender != nullptr && sender->isBright() && event == eng::TouchEventType::kEnded;
    }

    // Copies the value into the cache and gives true when they differ; else
    // false. For texts, Numbers and ints alike.
    template <class T>
    bool UpdateIfChanged(T& cache, const T& value) {
        if (cache != value) {
            cache = value;
            return true;
        }
        return false;
    }

    // ---- copying and lining up ----
    // Clones the parent's child `name` count times as "<name>_<i>" (i from
    // 0) into the parent, then disables the template.
    void CopyWidget(eng::Widget* parent, int count, const std::string& name);
    // Moves the copies "<name>_<i>" into a row centred on their own position,
    // `spacing` apart (x offsets in whole points). Only first 0 and
    // direction 0 (a row) place anything.
    void LineWidget(eng::Widget* parent, int count, const std::string& name, int first, int spacing,
                    int direction);
    // The offset of copy i of count in a row (LineWidget's rule).
    static int LineOffset(int i, int count, int spacing);
    // Depth first, children (in child order) before their parent; fn runs on
    // every node including the given one.
    void Recursive(eng::Node* node, const std::function<void(eng::Node*)>& fn);
    // Every bitmap-font label with a negative tag gets the dialog text whose
    // key is its current text.
    void TranslateText(eng::Widget* root);
    // The parent's child `guide` is a placeholder: the node takes its place
    // (position and local z) and the placeholder goes. A missing guide shows
    // "ERROR - Not Find Guide :: <guide>" and nothing moves.
    void AddChildFindGuide(eng::Widget* parent, eng::Node* node, const std::string& guide);
    // The same, the guide named as the part widget itself.
    void AddChildFindGuide(eng::Widget* parent, eng::Widget* part);
    // Adds the part's widget under the parent's child of the same name.
    void AddChildName(eng::Widget* parent, UIRoot* part);

    // ---- images and effects ----
    // The holder's children go; one image of that sprite frame is added.
    void SetImage(eng::Widget* holder, const std::string& frame);
    void SetImageWithColor(eng::Widget* holder, const std::string& frame,
                           const eng::Color3B& color);
    // A list of count stars ("Img_Grade_Star.png"), item margin -10.
    void SetGradeImage(eng::ListView* list, int count);
    // A row of count stars, 15 apart, centred on the holder's origin.
    void SetGradeImage(eng::Widget* holder, int count);
    // The holder's children go; when on, the looping effect of that
    // animation index is added.
    void SetEffect(eng::Widget* holder, bool on, int index);

    // ---- actions ----
    // Shows the balloon: scale 0 -> 1 in 0.2 s, 4 s shown, 1 -> 0 in 0.2 s,
    // then hidden.
    void RunBalloonAction(eng::Widget* balloon);
    // For press-and-hold tooltips (bind the target): a bright sender's touch
    // began shows the target, its end or cancel hides it.
    void TouchEnabledCallback(eng::Widget* sender, eng::TouchEventType event, eng::Widget* target);

    // ---- scroll views with a slider (the slider is the view's user object) ----
    // The slider shows only when there is something to scroll; its position
    // is brought up to date after the current layout pass.
    void ScrollViewEnableCheck(eng::ScrollView* view);
    // The scroll listener that moves the slider: 0 at the top (or left), 100
    // at the bottom (or right).
    void ScrollViewSliderChangeCallback(eng::Widget* sender, eng::ScrollEventType event);
    // Whether row `index` is near enough to the visible part of the list to
    // be drawn. An empty list shows no row.
    bool ScrollViewShowOnlyEnable(int index, eng::ScrollView* view, int shown, bool vertical);

    // ---- text formatters ----
    std::string CString(Number value);        // the display text
    std::string CString(int value);           // "%d"
    std::string CString1(float value);        // "%.1f"
    std::string CString2(float value);        // "%.2f"
    std::string CStringP(int value);          // "%d%%"
    std::string CStringP(float value);        // "%.1f%%"
    std::string CStringP2(float value);       // "%.2f%%"
    std::string CStringS(float seconds);      // "%.0f" and the dialog text "Sec"
    std::string CStringB1(float multiplier);  // "%.1f" and the dialog text "Mul"

    // A mastery value by its kind: tenths, hundredths or the big number.
    std::string StringMasteryData(int type, Number value);
    // The dialog text "MasteryTypeExp<type>" with the special multipliers
    // filled in, formatted with the value text.
    std::string StringMasteryExp(int type, Number value);
    std::string StringMasteryExp(Resource::Mastery* mastery);

    // An artifact value by its ability kind.
    std::string StringStatueData(int abilityType, float value);
    // The dialog text "StatueAbilityType<type>" formatted with the value text.
    std::string StringStatueExp(int abilityType, float value);
    // StringStatueExp of the statue's ability kind and computed value.
    std::string StringStatueData(Resource::Statue* statue);

    // ---- soul-stone gauges ----
    // "<owned><EA>" and a full bar at the top grade (false); otherwise
    // "<owned>/<needed>", the bar at the owned share, and whether the stones
    // suffice. Nothing needed shows a full bar.
    bool ChangeStone(Resource::Character* hero, eng::LoadingBar* bar, eng::BitmapText* label);
    bool ChangeStone(Resource::Weapon* weapon, eng::LoadingBar* bar, eng::BitmapText* label);

    // ---- factories ----
    // The common dialog, without a layer (the caller adds it): kind 0 with
    // OK, kind 1 with OK and Cancel; null for any other kind. Owner kind 3 is
    // the battle screen's layer.
    UIPopupCommon* CreatePopup(int kind, std::string text, TouchHandler ok, TouchHandler cancel,
                               int owner);
    // An alarm banner of that kind, on the layer at z, at (330, 610).
    AlarmMessage* CreateAlarmMeesage(UILayer* layer, int kind, std::string text, int z);
    // Empties the list and appends the where-to-get rows, each also stored in
    // `rows`: key 0 the world stage (area and stage above 0), key 1 the
    // goblin, key 2 the chest shop.
    void CreateGetItemList(UILayer* layer, UIRoot* parent, eng::ListView* list,
                           std::map<int, UIRoot*>& rows, bool goblin, bool box,
                           TouchHandler boxCallback, int area, int stage,
                           TouchHandler stageCallback);

private:
    static void ReportChildNotFound(eng::Node* parent, const std::string& name);
};
