/*
 * Builds a widget tree, with its named animations, from a JSON layout. LayoutLoader::load() reads
 * the file and hands the text to loadFromMemory(), which parses it, checks the version and the
 * root, and lets a Builder do the rest. The Builder recurses from buildWidget() through
 * addChildren(), then buildAnimations() makes the set that is bound to the root widget. Faults in
 * the document as a whole give null, while faults inside a widget or an animation are logged and
 * replaced by a default or skipped, so one bad value does not cost the whole layout.
 */
#include "engine/layout_loader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/file_utils.h"
#include "engine/layout_animation.h"
#include "engine/log.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"

namespace eng {
namespace {

using rapidjson::Value;

// Geometry beyond this is surely a mistake, and keeps float conversions
// defined.
constexpr double kMaxCoordinate = 1.0e7;

// Matches the type name exactly, case included. Null for an unknown name leaves it to
// buildWidget() to report it and fall back to a Layout.
Widget* MakeWidget(const std::string& type) {
    if (type == "Layout")
        return Layout::create();
    if (type == "Button")
        return Button::create();
    if (type == "CheckBox")
        return CheckBox::create();
    if (type == "Text")
        return Text::create();
    if (type == "BitmapText")
        return BitmapText::create();
    if (type == "ImageView")
        return ImageView::create();
    if (type == "LoadingBar")
        return LoadingBar::create();
    if (type == "Slider")
        return Slider::create();
    if (type == "ScrollView")
        return ScrollView::create();
    if (type == "ListView")
        return ListView::create();
    if (type == "TextField")
        return TextField::create();
    return nullptr;
}

// How reports name a widget: its name, or its place among its siblings.
std::string NameOf(const Value& widget, rapidjson::SizeType index) {
    // A child that is not an object can still be named in a report, so the type is tested before
    // FindMember(), which needs an object.
    if (widget.IsObject()) {
        auto name = widget.FindMember("name");
        if (name != widget.MemberEnd() && name->value.IsString() &&
            name->value.GetStringLength() > 0) {
            return std::string(name->value.GetString(), name->value.GetStringLength());
        }
    }
    // Counts from zero: the third child without a name is "#2".
    return "#" + std::to_string(index);
}

// Holds nothing but the source name, which it puts in its reports; everything else travels through
// the arguments. The readers and builders that take a JSON object `o` expect their callers to have
// checked that it is one, because FindMember() may be used on nothing else.
class Builder {
public:
    explicit Builder(const std::string& source) : source_(source) {}

    Widget* buildWidget(const Value& json, const std::string& path, int depth);
    std::shared_ptr<LayoutAnimationSet> buildAnimations(const Value& list);

    void report(const std::string& where, const std::string& problem) {
        Log("Layout %s: %s: %s", source_.c_str(), where.c_str(), problem.c_str());
    }

private:
    // Each reader: a missing key gives the default quietly; a value of the
    // wrong type or out of range is reported and gives the default.
    bool readBool(const Value& o, const char* key, bool def, const std::string& where) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) {
            return def;
        }
        if (!it->value.IsBool()) {
            wrong(where, key, "true or false", def ? "true" : "false");
            return def;
        }
        return it->value.GetBool();
    }

    // IsInt() takes 32-bit integers written without a fraction, so 5.0 and 3000000000 are both
    // refused. An out-of-range value is not clamped but gives `def`, which is itself not checked
    // against the range.
    int readInt(const Value& o, const char* key, int def, const std::string& where,
                int min = INT32_MIN, int max = INT32_MAX) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) {
            return def;
        }
        if (!it->value.IsInt() || it->value.GetInt() < min || it->value.GetInt() > max) {
            // The wording follows the limits: 0 and 255 give "an integer from 0 to 255", and 0
            // alone gives "an integer from 0 up".
            std::string range = min == INT32_MIN
                                    ? "an integer"
                                    : "an integer from " + std::to_string(min) +
                                          (max == INT32_MAX ? " up" : " to " + std::to_string(max));
            wrong(where, key, range.c_str(), std::to_string(def).c_str());
            return def;
        }
        return it->value.GetInt();
    }

    float readFloat(const Value& o, const char* key, float def, const std::string& where) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) {
            return def;
        }
        double v;
        // Accepts integers as well as fractions, within kMaxCoordinate either way.
        if (!number(it->value, &v)) {
            char fallback[32];
            std::snprintf(fallback, sizeof(fallback), "%g", static_cast<double>(def));
            wrong(where, key, "a number", fallback);
            return def;
        }
        return static_cast<float>(v);
    }

    std::string readString(const Value& o, const char* key, const std::string& def,
                           const std::string& where) {
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) {
            return def;
        }
        if (!it->value.IsString()) {
            wrong(where, key, "a string", ("\"" + def + "\"").c_str());
            return def;
        }
        // Taken with its length, so that a zero character inside the JSON string does not cut it
        // short.
        return std::string(it->value.GetString(), it->value.GetStringLength());
    }

    // [r, g, b] or [r, g, b, a], each 0 to 255.
    bool readColor(const Value& o, const char* key, const std::string& where, Color4B* out,
                   bool alpha) {
        // False, for a missing or a bad colour alike, leaves *out untouched, so callers set a
        // colour only on true and otherwise keep the widget's own.
        auto it = o.FindMember(key);
        if (it == o.MemberEnd()) {
            return false;
        }
        const Value& v = it->value;
        // Four parts pass only where the caller allows alpha.
        bool ok = v.IsArray() && (v.Size() == 3 || (alpha && v.Size() == 4));
        // The fourth entry stays 255 when the file gives three parts: [255, 128, 0] becomes an
        // opaque 255, 128, 0, 255.
        uint8_t parts[4] = {255, 255, 255, 255};
        // Stops at the first bad part, and one bad part rejects the whole colour.
        for (rapidjson::SizeType i = 0; ok && i < v.Size(); ++i) {
            ok = v[i].IsInt() && v[i].GetInt() >= 0 && v[i].GetInt() <= 255;
            if (ok) {
                parts[i] = static_cast<uint8_t>(v[i].GetInt());
            }
        }
        if (!ok) {
            wrong(where, key,
                  alpha ? "[r, g, b] or [r, g, b, a] of 0 to 255" : "[r, g, b] of 0 to 255",
                  "the default colour");
            return false;
        }
        *out = Color4B(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }

    // Writes *out only on success. Used directly where a value is one of several accepted forms
    // and the caller words its own report.
    bool number(const Value& v, double* out) {
        if (!v.IsNumber()) {
            return false;
        }
        double d = v.GetDouble();
        // Phrased as a negated range test so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!(d >= -kMaxCoordinate && d <= kMaxCoordinate)) {
            return false;
        }
        *out = d;
        return true;
    }

    void wrong(const std::string& where, const char* key, const char* expected,
               const char* fallback) {
        report(where, std::string("\"") + key + "\" must be " + expected + "; using " + fallback);
    }

    void applyCommon(Widget* w, const Value& o, const std::string& where);
    void applyType(Widget* w, const Value& o, const std::string& where);
    void addChildren(Widget* w, const Value& o, const std::string& where, int depth);
    bool readKeyframe(const Value& o, const std::string& where, LayoutKeyframe* key);

    std::string source_;
};

// The order of the steps matters: the type's own settings come before the size, and the size
// before the inner size and the children. `path` is the chain of names used in reports, and
// `depth` is 0 for the root. The result is not null, since a missing, malformed or unknown type
// gives a Layout.
Widget* Builder::buildWidget(const Value& o, const std::string& path, int depth) {
    std::string type = "Layout";
    auto t = o.FindMember("type");
    if (t != o.MemberEnd()) {
        if (t->value.IsString()) {
            type.assign(t->value.GetString(), t->value.GetStringLength());
        } else {
            report(path, "\"type\" must be a string; building a Layout");
        }
    }
    Widget* w = MakeWidget(type);
    if (w == nullptr) {
        report(path, "unknown widget type \"" + type + "\"; building a Layout");
        w = Layout::create();
    }
    applyCommon(w, o, path);
    applyType(w, o, path);
    // The file's size wins over the size an image gave.
    const Size size = w->getContentSize();
    // The defaults are the size the widget has by now: an image that made it 64 x 32, in a file
    // that gives just a width of 100, ends up 100 x 32.
    const float width = readFloat(o, "width", size.width, path);
    const float height = readFloat(o, "height", size.height, path);
    if (width < 0.0f || height < 0.0f) {
        report(path, "a negative size; using 0");
    }
    // Each side is clamped by itself, so a negative width leaves the height as given.
    w->setContentSize(Size(std::max(0.0f, width), std::max(0.0f, height)));
    if (ScrollView* view = dynamic_cast<ScrollView*>(w)) {
        // Read after the direction and the content size are set, so that a missing "innerWidth" or
        // "innerHeight" keeps what the view has at this point.
        const Size inner = view->getInnerContainerSize();
        view->setInnerContainerSize(Size(readFloat(o, "innerWidth", inner.width, path),
                                         readFloat(o, "innerHeight", inner.height, path)));
    }
    addChildren(w, o, path, depth);
    return w;
}

// Missing keys fall back in two ways. The anchor and the touch flag keep what the widget was
// created with, which can differ by type; the rest, apart from the colour, are set to fixed values
// such as scale 1 and opacity 255.
void Builder::applyCommon(Widget* w, const Value& o, const std::string& where) {
    w->setName(readString(o, "name", "", where));
    w->setTag(readInt(o, "tag", Node::kNoTag, where));
    w->setPosition(readFloat(o, "x", 0.0f, where), readFloat(o, "y", 0.0f, where));
    const Vec2 anchor = w->getAnchorPoint();
    w->setAnchorPoint(
        Vec2(readFloat(o, "anchorX", anchor.x, where), readFloat(o, "anchorY", anchor.y, where)));
    w->setScaleX(readFloat(o, "scaleX", 1.0f, where));
    w->setScaleY(readFloat(o, "scaleY", 1.0f, where));
    w->setLocalZOrder(readInt(o, "z", 0, where));
    w->setVisible(readBool(o, "visible", true, where));
    w->setEnabled(readBool(o, "enabled", true, where));
    w->setBright(readBool(o, "bright", true, where));
    w->setTouchEnabled(readBool(o, "touchEnabled", w->isTouchEnabled(), where));
    Color4B color;
    // Alpha is not accepted here, because transparency has its own "opacity" key.
    if (readColor(o, "color", where, &color, false)) {
        w->setColor(Color3B(color.r, color.g, color.b));
    }
    // The range given to readInt() is what makes the narrowing to eight bits lossless.
    w->setOpacity(static_cast<uint8_t>(readInt(o, "opacity", 255, where, 0, 255)));
}

// The Layout and ScrollView tests stand outside the else-if chain, so a widget whose class also
// matches one of them gets those keys besides its own. Inside the chain the first match wins,
// which matters when adding a type that derives from one listed here.
void Builder::applyType(Widget* w, const Value& o, const std::string& where) {
    if (Layout* panel = dynamic_cast<Layout*>(w)) {
        Color4B color;
        if (readColor(o, "backgroundColor", where, &color, true)) {
            panel->setBackgroundColor(color);
        }
        // The widget's own setting is the default, so a type that clips from the start goes on
        // clipping when the key is missing.
        panel->setClippingEnabled(readBool(o, "clipping", panel->isClippingEnabled(), where));
    }
    if (Button* b = dynamic_cast<Button*>(w)) {
        b->loadTextures(readString(o, "normal", "", where), readString(o, "pressed", "", where),
                        readString(o, "disabled", "", where));
        b->setTitleText(readString(o, "title", "", where));
        // Font sizes default to the widget's current one here and in the text types below.
        b->setTitleFontSize(readFloat(o, "titleFontSize", b->getTitleFontSize(), where));
        Color4B color;
        if (readColor(o, "titleColor", where, &color, false)) {
            b->setTitleColor(Color3B(color.r, color.g, color.b));
        }
    } else if (CheckBox* c = dynamic_cast<CheckBox*>(w)) {
        c->setSelected(readBool(o, "selected", false, where));
    } else if (Text* t = dynamic_cast<Text*>(w)) {
        t->setString(readString(o, "text", "", where));
        t->setFontName(readString(o, "fontName", "", where));
        t->setFontSize(readFloat(o, "fontSize", t->getFontSize(), where));
    } else if (BitmapText* bt = dynamic_cast<BitmapText*>(w)) {
        bt->setString(readString(o, "text", "", where));
        bt->setFontFile(readString(o, "font", "", where));
    } else if (ImageView* image = dynamic_cast<ImageView*>(w)) {
        image->loadTexture(readString(o, "image", "", where));
    } else if (LoadingBar* bar = dynamic_cast<LoadingBar*>(w)) {
        bar->setPercent(readFloat(o, "percent", 0.0f, where));
        // A value that is not a string is reported by readString() and becomes "left"; the test
        // below catches strings that are neither of the two words.
        std::string dir = readString(o, "direction", "left", where);
        if (dir != "left" && dir != "right") {
            report(where, "\"direction\" must be \"left\" or \"right\"; using \"left\"");
            dir = "left";
        }
        bar->setDirection(dir == "left" ? LoadingBar::Direction::kLeft
                                        : LoadingBar::Direction::kRight);
    } else if (Slider* slider = dynamic_cast<Slider*>(w)) {
        slider->setPercent(readFloat(o, "percent", 0.0f, where));
    } else if (TextField* field = dynamic_cast<TextField*>(w)) {
        // The lower limit of 0 turns a negative length into a report and the default 0.
        field->setMaxLength(readInt(o, "maxLength", 0, where, 0));
        field->setString(readString(o, "text", "", where));
        field->setPlaceHolder(readString(o, "placeholder", "", where));
        field->setFontName(readString(o, "fontName", "", where));
        field->setFontSize(readFloat(o, "fontSize", field->getFontSize(), where));
    }
    if (ScrollView* view = dynamic_cast<ScrollView*>(w)) {
        // The same key as a loading bar's, with other words: here it is the axis of scrolling.
        std::string dir = readString(o, "direction", "vertical", where);
        if (dir != "vertical" && dir != "horizontal") {
            report(where,
                   "\"direction\" must be \"vertical\" or \"horizontal\"; using \"vertical\"");
            dir = "vertical";
        }
        view->setDirection(dir == "vertical" ? ScrollView::Direction::kVertical
                                             : ScrollView::Direction::kHorizontal);
        if (ListView* list = dynamic_cast<ListView*>(w)) {
            list->setItemMargin(readFloat(o, "itemMargin", 0.0f, where));
        }
    }
}

// Together with buildWidget() this forms the recursion over the tree. Children are added in file
// order, and one that is not an object is left out without affecting its siblings.
void Builder::addChildren(Widget* w, const Value& o, const std::string& where, int depth) {
    auto it = o.FindMember("children");
    if (it == o.MemberEnd()) {
        return;
    }
    if (!it->value.IsArray()) {
        report(where, "\"children\" must be an array; no children");
        return;
    }
    // Bounds the recursion, which the iterative JSON parse does not do. A widget at depth
    // kMaxDepth is still built, but without its children.
    if (depth >= LayoutLoader::kMaxDepth) {
        report(where, "widgets nest deeper than " + std::to_string(LayoutLoader::kMaxDepth) +
                          " levels; the children are left out");
        return;
    }
    rapidjson::SizeType index = 0;
    for (const Value& child : it->value.GetArray()) {
        // The index advances for skipped entries too, so "#2" stays the place in the file's array.
        // A path reads like menu/panel/#2.
        std::string childPath = where + "/" + NameOf(child, index++);
        if (!child.IsObject()) {
            report(childPath, "a child must be an object; skipped");
            continue;
        }
        Widget* c = buildWidget(child, childPath, depth + 1);
        // Passes on the z order that applyCommon() stored in the child, so that adding it does not
        // replace the file's "z".
        w->addChild(c, c->getLocalZOrder());
    }
}

// Returns false only when the frame number is missing or unusable. A bad property is reported and
// its flag stays off, so the keyframe remains and playback passes over it for that property. `key`
// should come in freshly constructed, as fields absent from the JSON are not reset.
bool Builder::readKeyframe(const Value& o, const std::string& where, LayoutKeyframe* key) {
    auto frame = o.FindMember("frame");
    if (frame == o.MemberEnd() || !frame->value.IsInt() || frame->value.GetInt() < 0) {
        report(where, "a keyframe needs \"frame\", an integer from 0 up; skipped");
        return false;
    }
    key->frame = frame->value.GetInt();
    auto pos = o.FindMember("position");
    if (pos != o.MemberEnd()) {
        double x, y;
        // Both numbers must be good before the key is touched, so half a position is not stored.
        if (pos->value.IsArray() && pos->value.Size() == 2 && number(pos->value[0], &x) &&
            number(pos->value[1], &y)) {
            key->hasPosition = true;
            key->position = Vec2(static_cast<float>(x), static_cast<float>(y));
        } else {
            report(where, "\"position\" must be [x, y]; ignored");
        }
    }
    auto scale = o.FindMember("scale");
    if (scale != o.MemberEnd()) {
        double sx, sy;
        // One number scales both axes: 0.5 is the same as [0.5, 0.5]. A single number beyond the
        // limit fails here, is no array either, and ends in the report.
        if (number(scale->value, &sx)) {
            key->hasScale = true;
            key->scaleX = key->scaleY = static_cast<float>(sx);
        } else if (scale->value.IsArray() && scale->value.Size() == 2 &&
                   number(scale->value[0], &sx) && number(scale->value[1], &sy)) {
            key->hasScale = true;
            key->scaleX = static_cast<float>(sx);
            key->scaleY = static_cast<float>(sy);
        } else {
            report(where, "\"scale\" must be a number or [x, y]; ignored");
        }
    }
    auto opacity = o.FindMember("opacity");
    if (opacity != o.MemberEnd()) {
        // Out-of-range values are dropped, not clamped: with 256 here, the opacity runs straight
        // between the neighbouring keyframes that set it.
        if (opacity->value.IsInt() && opacity->value.GetInt() >= 0 &&
            opacity->value.GetInt() <= 255) {
            key->hasOpacity = true;
            key->opacity = static_cast<uint8_t>(opacity->value.GetInt());
        } else {
            report(where, "\"opacity\" must be an integer from 0 to 255; ignored");
        }
    }
    auto visible = o.FindMember("visible");
    if (visible != o.MemberEnd()) {
        if (visible->value.IsBool()) {
            key->hasVisible = true;
            key->visible = visible->value.GetBool();
        } else {
            report(where, "\"visible\" must be true or false; ignored");
        }
    }
    return true;
}

// Gives an empty set, not null, for input of the wrong type. Animations that cannot be used are
// left out one by one, and the others keep their file order.
std::shared_ptr<LayoutAnimationSet> Builder::buildAnimations(const Value& list) {
    auto set = std::make_shared<LayoutAnimationSet>();
    if (!list.IsArray()) {
        report("animations", "must be an array; no animations");
        return set;
    }
    rapidjson::SizeType index = 0;
    for (const Value& a : list.GetArray()) {
        // Known by its place until the name has been read; later reports use the name.
        std::string where = "animation #" + std::to_string(index++);
        if (!a.IsObject()) {
            report(where, "must be an object; skipped");
            continue;
        }
        LayoutAnimation animation;
        animation.name = readString(a, "name", "", where);
        if (animation.name.empty()) {
            report(where, "needs a \"name\"; skipped");
            continue;
        }
        where = "animation \"" + animation.name + "\"";
        // The first animation of a name stays, as find() could not reach a second one.
        if (set->find(animation.name) != nullptr) {
            report(where, "a second animation of that name; skipped");
            continue;
        }
        animation.loop = readBool(a, "loop", false, where);
        // The highest frame among the keyframes kept from the tracks of this animation.
        int lastFrame = 0;
        auto tracks = a.FindMember("tracks");
        if (tracks != a.MemberEnd() && !tracks->value.IsArray()) {
            // Costs the animation its tracks but not its place in the set: it can still be played,
            // for its length and end callback. A missing "tracks" does the same without a report.
            report(where, "\"tracks\" must be an array; no tracks");
        } else if (tracks != a.MemberEnd()) {
            rapidjson::SizeType t = 0;
            for (const Value& tv : tracks->value.GetArray()) {
                std::string trackWhere = where + " track #" + std::to_string(t++);
                if (!tv.IsObject()) {
                    report(trackWhere, "must be an object; skipped");
                    continue;
                }
                LayoutAnimationTrack track;
                auto target = tv.FindMember("target");
                bool ok = target != tv.MemberEnd() && target->value.IsArray();
                if (ok) {
                    // An empty array passes with an empty path, which stands for the root widget.
                    // A single entry that is not a string rejects the whole track, since a path
                    // with a gap could lead to the wrong widget.
                    for (const Value& name : target->value.GetArray()) {
                        if (!name.IsString()) {
                            ok = false;
                            break;
                        }
                        track.target.emplace_back(name.GetString(), name.GetStringLength());
                    }
                }
                if (!ok) {
                    report(trackWhere, "\"target\" must be an array of names; skipped");
                    continue;
                }
                auto keys = tv.FindMember("keyframes");
                if (keys == tv.MemberEnd() || !keys->value.IsArray()) {
                    report(trackWhere, "\"keyframes\" must be an array; skipped");
                    continue;
                }
                for (const Value& kv : keys->value.GetArray()) {
                    LayoutKeyframe key;
                    // A bad keyframe is dropped alone; the track is kept even if none remain.
                    if (!kv.IsObject()) {
                        report(trackWhere, "a keyframe must be an object; skipped");
                    } else if (readKeyframe(kv, trackWhere, &key)) {
                        lastFrame = std::max(lastFrame, key.frame);
                        track.keyframes.push_back(key);
                    }
                }
                // Playback needs the keys in frame order, but the file may list them in another. A
                // stable sort keeps keys of one frame in file order, so the later one in the file
                // wins when both set the same property.
                std::stable_sort(track.keyframes.begin(), track.keyframes.end(),
                                 [](const LayoutKeyframe& x, const LayoutKeyframe& y) {
                                     return x.frame < y.frame;
                                 });
                animation.tracks.push_back(std::move(track));
            }
        }
        // "length" can extend an animation but not cut it short: with the last keyframe at 20, a
        // length of 15 gives 20, and one of 30 holds the last values for ten more frames.
        animation.length = std::max(lastFrame, readInt(a, "length", 0, where, 0));
        set->animations.push_back(std::move(animation));
    }
    return set;
}

}  // namespace

// Null for a missing file, and for text that loadFromMemory() refuses. The file name also serves
// as the source name in reports.
Widget* LayoutLoader::load(const std::string& fileName) {
    if (!FileUtils::Instance().IsFileExist(fileName)) {
        Log("Layout %s: no such file", fileName.c_str());
        return nullptr;
    }
    std::string text = FileUtils::Instance().GetStringFromFile(fileName);
    return loadFromMemory(text.data(), text.size(), fileName);
}

// `data` has to last only for this call: the parse copies what it needs, and the Builder copies
// strings out of the document before that goes. A null `data` is read as empty text and so ends as
// a parse error, whatever `size` says.
Widget* LayoutLoader::loadFromMemory(const char* data, size_t size, const std::string& sourceName) {
    Builder builder(sourceName);
    rapidjson::Document doc;
    // Iterative: deep nesting in a broken file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(data == nullptr ? "" : data,
                                              data == nullptr ? 0 : size);
    if (doc.HasParseError()) {
        builder.report("not JSON", std::string(rapidjson::GetParseError_En(doc.GetParseError())) +
                                       " at byte " + std::to_string(doc.GetErrorOffset()));
        return nullptr;
    }
    if (!doc.IsObject()) {
        builder.report("file", "the layout must be a JSON object");
        return nullptr;
    }
    auto version = doc.FindMember("version");
    // The version may be left out, but if present it must be the integer 1: 1.0 and "1" are
    // refused. This is checked before anything is built, so a layout of another format yields no
    // partial tree.
    if (version != doc.MemberEnd() && !(version->value.IsInt() && version->value.GetInt() == 1)) {
        builder.report("file", "unsupported \"version\" (this engine reads version 1)");
        return nullptr;
    }
    auto root = doc.FindMember("root");
    if (root == doc.MemberEnd() || !root->value.IsObject()) {
        builder.report("file", "no \"root\" widget object");
        return nullptr;
    }
    // Report paths start with the root's own name, or "#0" when it has none.
    Widget* widget = builder.buildWidget(root->value, NameOf(root->value, 0), 0);
    auto animations = doc.FindMember("animations");
    if (animations != doc.MemberEnd()) {
        // The set is bound to the root widget alone, so that is the widget to pass to
        // LayoutAnimator::play().
        widget->setLayoutAnimations(builder.buildAnimations(animations->value));
    } else {
        // An empty set rather than none, so a freshly loaded root has a non-null set whether or
        // not the file lists animations.
        widget->setLayoutAnimations(std::make_shared<LayoutAnimationSet>());
    }
    return widget;
}

}  // namespace eng
