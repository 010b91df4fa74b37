/*
 * Supplies the concrete widget types on top of Widget: their creation, state copying and reactions
 * to touches. Percents are clamped and text is cut to its limit as they are set. User input
 * changes the state first and then calls the type's listener, while setPercent and setString call
 * none. Text fields share one attachment slot, and inserted text is accepted only by the field
 * that holds it.
 */
#include "engine/widgets.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/log.h"

namespace eng {
namespace {

float ClampPercent(float p) {
    // NaN reads as 0.
    if (!(p > 0.0f)) {
        return 0.0f;
    }
    return p > 100.0f ? 100.0f : p;
}

// Bytes of the first `characters` UTF-8 code points of text.
size_t Utf8Prefix(const std::string& text, size_t characters) {
    size_t i = 0;
    size_t count = 0;
    while (i < text.size() && count < characters) {
        ++i;
        // Continuation bytes have the form 10xxxxxx and belong to the code point before them. For
        // "aé", bytes 61 C3 A9, two characters give 3 and one gives 1, so the prefix does not
        // split a code point.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            ++i;
        }
        ++count;
    }
    return i;
}

size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The one field that accepts inserted text, or null. The pointer owns no reference, so the
// TextField destructor has to clear it.
TextField*& AttachedField() {
    static TextField* field = nullptr;
    return field;
}

}  // namespace

// ---- Layout ----

Layout* Layout::create() {
    return CreateNode<Layout>();
}

bool Layout::init() {
    Widget::init();
    setAnchorPoint(Vec2(0, 0));
    return true;
}

void Layout::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    // The cast relies on clone(), which copies from the widget whose createCloneInstance() made
    // this one; an override that returned an unrelated type would break it.
    const Layout* l = static_cast<const Layout*>(from);
    background_ = l->background_;
    clipping_ = l->clipping_;
}

// ---- Button ----

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    Button* b = CreateNode<Button>();
    if (b != nullptr) {
        b->loadTextures(normal, pressed, disabled);
    }
    return b;
}

bool Button::init() {
    Widget::init();
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& name) {
    normal_ = name;
    Size size;
    // The empty name is tested first because lookUpFrame accepts it without setting size. A failed
    // lookup or a frame of default size keeps the current content size, though the name is stored.
    if (!name.empty() && lookUpFrame(name, &size) && size != Size()) {
        setContentSize(size);
    }
}

void Button::loadTexturePressed(const std::string& name) {
    pressed_ = name;
    // Called for its log line alone; only the normal image sets the button's size.
    lookUpFrame(name, nullptr);
}

void Button::loadTextureDisabled(const std::string& name) {
    disabled_ = name;
    lookUpFrame(name, nullptr);
}

const std::string& Button::getCurrentImage() const {
    // A dimmed button does not show the pressed image: without a disabled image it falls back to
    // the normal one, even while highlighted.
    if (!isBright() && !disabled_.empty()) {
        return disabled_;
    }
    if (isBright() && isHighlighted() && !pressed_.empty()) {
        return pressed_;
    }
    return normal_;
}

void Button::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    const Button* b = static_cast<const Button*>(from);
    normal_ = b->normal_;
    pressed_ = b->pressed_;
    disabled_ = b->disabled_;
    title_ = b->title_;
    titleFontSize_ = b->titleFontSize_;
    titleColor_ = b->titleColor_;
}

// ---- CheckBox ----

CheckBox* CheckBox::create() {
    return CreateNode<CheckBox>();
}

bool CheckBox::init() {
    Widget::init();
    setTouchEnabled(true);
    return true;
}

void CheckBox::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    selected_ = static_cast<const CheckBox*>(from)->selected_;
}

void CheckBox::onReleasedInside(Touch*) {
    // The toggle comes first, so the listener finds the new state already in place.
    selected_ = !selected_;
    if (listener_) {
        EventListener listener = listener_;
        listener(this, selected_ ? CheckBoxEventType::kSelected : CheckBoxEventType::kUnselected);
    }
}

// ---- Text, BitmapText ----

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* t = CreateNode<Text>();
    if (t != nullptr) {
        t->text_ = text;
        t->fontName_ = fontName;
        t->fontSize_ = fontSize;
    }
    return t;
}

void Text::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    const Text* t = static_cast<const Text*>(from);
    text_ = t->text_;
    fontName_ = t->fontName_;
    fontSize_ = t->fontSize_;
}

BitmapText* BitmapText::create(const std::string& text, const std::string& fontFile) {
    BitmapText* t = CreateNode<BitmapText>();
    if (t != nullptr) {
        t->text_ = text;
        t->fontFile_ = fontFile;
    }
    return t;
}

void BitmapText::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    const BitmapText* t = static_cast<const BitmapText*>(from);
    text_ = t->text_;
    fontFile_ = t->fontFile_;
}

// ---- ImageView ----

ImageView* ImageView::create(const std::string& frameName) {
    ImageView* v = CreateNode<ImageView>();
    if (v != nullptr && !frameName.empty()) {
        v->loadTexture(frameName);
    }
    return v;
}

void ImageView::loadTexture(const std::string& frameName) {
    image_ = frameName;
    Size size;
    // As in Button::loadTextureNormal, an unknown or empty name is stored but leaves the content
    // size alone.
    if (!frameName.empty() && lookUpFrame(frameName, &size) && size != Size()) {
        setContentSize(size);
    }
}

void ImageView::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    image_ = static_cast<const ImageView*>(from)->image_;
}

// ---- LoadingBar ----

LoadingBar* LoadingBar::create() {
    return CreateNode<LoadingBar>();
}

void LoadingBar::setPercent(float percent) {
    percent_ = ClampPercent(percent);
}

void LoadingBar::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    const LoadingBar* b = static_cast<const LoadingBar*>(from);
    percent_ = b->percent_;
    direction_ = b->direction_;
}

// ---- Slider ----

Slider* Slider::create() {
    return CreateNode<Slider>();
}

bool Slider::init() {
    Widget::init();
    setTouchEnabled(true);
    return true;
}

void Slider::setPercent(float percent) {
    percent_ = ClampPercent(percent);
}

void Slider::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    percent_ = static_cast<const Slider*>(from)->percent_;
}

void Slider::onPressed(Touch* touch) {
    followFinger(touch);
}

void Slider::onDragged(Touch* touch) {
    followFinger(touch);
}

void Slider::followFinger(Touch* touch) {
    const float width = getContentSize().width;
    // A slider with no width has no scale to read, and the division below would be by zero.
    if (width <= 0.0f) {
        return;
    }
    // The finger is measured along x in the slider's own space: with width 200, x 50 gives 25,
    // while x 260 gives 130 and is clamped to 100. Dragging on past an end therefore yields the
    // same value and fires nothing.
    float p = ClampPercent(convertToNodeSpace(touch->getLocation()).x / width * 100.0f);
    if (p == percent_) {
        return;
    }
    percent_ = p;
    if (listener_) {
        EventListener listener = listener_;
        listener(this, SliderEventType::kPercentChanged);
    }
}

// ---- TextField ----

TextField* TextField::create(const std::string& placeholder, const std::string& fontName,
                             float fontSize) {
    TextField* f = CreateNode<TextField>();
    if (f != nullptr) {
        f->placeholder_ = placeholder;
        f->fontName_ = fontName;
        f->fontSize_ = fontSize;
    }
    return f;
}

bool TextField::init() {
    Widget::init();
    setTouchEnabled(true);
    return true;
}

TextField::~TextField() {
    // A field that is not attached must leave another field's attachment alone. Clearing the slot
    // here fires no detach event.
    if (AttachedField() == this) {
        AttachedField() = nullptr;
    }
}

void TextField::setString(const std::string& text) {
    // The right-hand side is built as a new string before the assignment, which lets setMaxLength
    // pass text_ itself.
    text_ =
        maxLength_ > 0 ? text.substr(0, Utf8Prefix(text, static_cast<size_t>(maxLength_))) : text;
}

void TextField::setMaxLength(int characters) {
    // Zero or less means no limit. Setting the text again then cuts what no longer fits.
    maxLength_ = characters > 0 ? characters : 0;
    setString(text_);
}

void TextField::copyProperties(const Widget* from) {
    Widget::copyProperties(from);
    const TextField* f = static_cast<const TextField*>(from);
    text_ = f->text_;
    placeholder_ = f->placeholder_;
    maxLength_ = f->maxLength_;
    fontName_ = f->fontName_;
    fontSize_ = f->fontSize_;
}

TextField* TextField::getAttached() {
    return AttachedField();
}

bool TextField::isAttached() const {
    return AttachedField() == this;
}

void TextField::fire(TextFieldEventType type) {
    if (listener_) {
        EventListener listener = listener_;
        listener(this, type);
    }
}

void TextField::attach() {
    TextField* current = AttachedField();
    if (current == this) {
        return;
    }
    if (current != nullptr) {
        // The old field hears detach before the new one hears attach, and the slot is already
        // empty when its listener is called.
        current->detach();
    }
    AttachedField() = this;
    // Kept alive while it fires; the listener may drop the field.
    retain();
    fire(TextFieldEventType::kAttach);
    release();
}

void TextField::detach() {
    if (AttachedField() != this) {
        return;
    }
    // Cleared before firing, so the listener sees the field as detached and a nested detach()
    // returns at once.
    AttachedField() = nullptr;
    retain();
    fire(TextFieldEventType::kDetach);
    release();
}

bool TextField::insertText(const std::string& text) {
    if (!isAttached() || text.empty()) {
        return false;
    }
    std::string added = text;
    if (maxLength_ > 0) {
        // With a limit of 5, "abcd" in the field and "xyz" inserted, have is 4, room is 1 and only
        // "x" is added. The comparison below keeps the unsigned subtraction from wrapping.
        size_t have = Utf8Length(text_);
        size_t room =
            have >= static_cast<size_t>(maxLength_) ? 0 : static_cast<size_t>(maxLength_) - have;
        added = text.substr(0, Utf8Prefix(text, room));
    }
    if (added.empty()) {
        return false;
    }
    text_ += added;
    retain();
    fire(TextFieldEventType::kInsertText);
    release();
    return true;
}

bool TextField::deleteBackward() {
    if (!isAttached() || text_.empty()) {
        return false;
    }
    // Steps back over continuation bytes to the lead byte: for "aé" cut goes from 2 to 1, leaving
    // "a". The cut > 0 test ends the search at the first byte if no lead byte is found.
    size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text_.erase(cut);
    retain();
    fire(TextFieldEventType::kDeleteBackward);
    release();
    return true;
}

void TextField::onReleasedInside(Touch*) {
    attach();
}

}  // namespace eng
