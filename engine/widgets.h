#pragma once
// The widget types of the UI layouts: panels, buttons, check boxes, texts,
// images, bars, sliders and text fields. Scroll and list views are in
// scroll_view.h. Every create() returns an autoreleased widget.
//
// Images are sprite-frame names, stored as given. Loading an image looks the
// frame up in the SpriteFrameCache (Widget::setFrameLookup): a miss is logged,
// a hit gives an image view, and a button its normal image, the frame's size
// as content size. A layout file's own size, applied after the image, wins.
#include <functional>
#include <string>

#include "engine/widget.h"

namespace eng {

// A panel: a sized box with an optional background colour that can clip its
// children (touches outside it miss them).
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;
    const char* getTypeName() const override { return "Layout"; }

    // Alpha 0 (the default) means no background.
    void setBackgroundColor(const Color4B& color) { background_ = color; }
    const Color4B& getBackgroundColor() const { return background_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }

protected:
    Widget* createCloneInstance() const override { return Layout::create(); }
    void copyProperties(const Widget* from) override;

private:
    Color4B background_{0, 0, 0, 0};
    bool clipping_ = false;
};

// Normal, pressed and disabled images: pressed while highlighted, disabled
// while not bright (each falls back to the normal image when empty).
class Button : public Widget {
public:
    static Button* create(const std::string& normal = "", const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    const char* getTypeName() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    // The normal image also gives the button its size (see above).
    void loadTextureNormal(const std::string& name);
    void loadTexturePressed(const std::string& name);
    void loadTextureDisabled(const std::string& name);
    const std::string& getNormalImage() const { return normal_; }
    const std::string& getPressedImage() const { return pressed_; }
    const std::string& getDisabledImage() const { return disabled_; }
    // The image shown now.
    const std::string& getCurrentImage() const;

    void setTitleText(const std::string& text) { title_ = text; }
    const std::string& getTitleText() const { return title_; }
    void setTitleFontSize(float size) { titleFontSize_ = size; }
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color) { titleColor_ = color; }
    const Color3B& getTitleColor() const { return titleColor_; }

protected:
    Widget* createCloneInstance() const override { return Button::create(); }
    void copyProperties(const Widget* from) override;

private:
    std::string normal_;
    std::string pressed_;
    std::string disabled_;
    std::string title_;
    float titleFontSize_ = 14.0f;
    Color3B titleColor_;
};

enum class CheckBoxEventType { kSelected, kUnselected };

// A tap toggles the box and then tells the listener (after the touch
// listener's ended). setSelected() from code never tells anyone.
class CheckBox : public Widget {
public:
    using EventListener = std::function<void(Widget* sender, CheckBoxEventType type)>;
    static CheckBox* create();
    bool init() override;
    const char* getTypeName() const override { return "CheckBox"; }

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    void addEventListener(EventListener listener) { listener_ = std::move(listener); }

protected:
    Widget* createCloneInstance() const override { return CheckBox::create(); }
    void copyProperties(const Widget* from) override;
    void onReleasedInside(Touch* touch) override;

private:
    bool selected_ = false;
    EventListener listener_;
};

// A label in a system font; the node colour is the text colour.
class Text : public Widget {
public:
    static Text* create(const std::string& text = "", const std::string& fontName = "",
                        float fontSize = 20.0f);
    const char* getTypeName() const override { return "Text"; }

    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }

protected:
    Widget* createCloneInstance() const override { return Text::create(); }
    void copyProperties(const Widget* from) override;

private:
    std::string text_;
    std::string fontName_;
    float fontSize_ = 20.0f;
};

// A label drawn with a bitmap font file.
class BitmapText : public Widget {
public:
    static BitmapText* create(const std::string& text = "", const std::string& fontFile = "");
    const char* getTypeName() const override { return "BitmapText"; }

    void setString(const std::string& text) { text_ = text; }
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& file) { fontFile_ = file; }
    const std::string& getFontFile() const { return fontFile_; }

protected:
    Widget* createCloneInstance() const override { return BitmapText::create(); }
    void copyProperties(const Widget* from) override;

private:
    std::string text_;
    std::string fontFile_;
};

// An image from a sprite frame; the node colour tints it.
class ImageView : public Widget {
public:
    static ImageView* create(const std::string& frameName = "");
    const char* getTypeName() const override { return "ImageView"; }

    void loadTexture(const std::string& frameName);
    const std::string& getImageName() const { return image_; }

protected:
    Widget* createCloneInstance() const override { return ImageView::create(); }
    void copyProperties(const Widget* from) override;

private:
    std::string image_;
};

// A gauge filled to a percentage, growing from its left or its right end.
class LoadingBar : public Widget {
public:
    enum class Direction { kLeft, kRight };
    static LoadingBar* create();
    const char* getTypeName() const override { return "LoadingBar"; }

    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

protected:
    Widget* createCloneInstance() const override { return LoadingBar::create(); }
    void copyProperties(const Widget* from) override;

private:
    float percent_ = 0.0f;
    Direction direction_ = Direction::kLeft;
};

enum class SliderEventType { kPercentChanged };

// A horizontal slider. A touch on it, and its drag, set the percent from the
// finger's position along the width and tell the listener; setPercent() from
// code does not.
class Slider : public Widget {
public:
    using EventListener = std::function<void(Widget* sender, SliderEventType type)>;
    static Slider* create();
    bool init() override;
    const char* getTypeName() const override { return "Slider"; }

    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void addEventListener(EventListener listener) { listener_ = std::move(listener); }

protected:
    Widget* createCloneInstance() const override { return Slider::create(); }
    void copyProperties(const Widget* from) override;
    void onPressed(Touch* touch) override;
    void onDragged(Touch* touch) override;

private:
    void followFinger(Touch* touch);

    float percent_ = 0.0f;
    EventListener listener_;
};

enum class TextFieldEventType { kAttach, kDetach, kInsertText, kDeleteBackward };

// A one-line text input. A tap attaches it (the keyboard opens: kAttach);
// the keyboard types with insertText() and deleteBackward(); detach() closes
// it (kDetach). One field is attached at a time: attaching one detaches the
// other. The maximum length counts characters (UTF-8 code points); 0 means
// no limit.
class TextField : public Widget {
public:
    using EventListener = std::function<void(Widget* sender, TextFieldEventType type)>;
    static TextField* create(const std::string& placeholder = "", const std::string& fontName = "",
                             float fontSize = 20.0f);
    bool init() override;
    ~TextField() override;
    const char* getTypeName() const override { return "TextField"; }

    // Cut to the maximum length.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setPlaceHolder(const std::string& text) { placeholder_ = text; }
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void addEventListener(EventListener listener) { listener_ = std::move(listener); }

    bool isAttached() const;
    void attach();
    void detach();
    // Keyboard input while attached (ignored otherwise): appends what fits
    // under the maximum length; false when nothing was added.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // The attached field, or null.
    static TextField* getAttached();

protected:
    Widget* createCloneInstance() const override { return TextField::create(); }
    void copyProperties(const Widget* from) override;
    void onReleasedInside(Touch* touch) override;

private:
    void fire(TextFieldEventType type);

    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    std::string fontName_;
    float fontSize_ = 20.0f;
    EventListener listener_;
};

}  // namespace eng
