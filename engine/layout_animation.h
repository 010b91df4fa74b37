#pragma once
// Named animations of a layout file, played on the widget tree loaded from it.
//
// An animation has tracks; a track names one widget by its name path from the
// root (each name a direct child of the one before; an empty path is the
// root) and lists keyframes at frame numbers of a 30 frames-per-second clock.
// A keyframe may set the position, the scale, the opacity and the
// visibility. Position, scale and opacity move in a straight line from one
// keyframe that sets them to the next; visibility switches at its keyframe.
// Before a property's first keyframe the widget keeps its own value; after
// the last one it holds that keyframe's value.
//
// An animation plays as an action of the root widget: on the game clock,
// only while the root is running, and stopped with the root's actions
// (removing the root with cleanup stops it). It lasts `length` frames (at
// least up to its last keyframe): an animation of 15 frames played before a
// frame applies frame 1 in that frame and ends in the 15th, when its end
// callback runs. A looping animation starts over at its end and never calls
// its end callback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace eng {

class Widget;

struct LayoutKeyframe {
    int frame = 0;
    bool hasPosition = false;
    Vec2 position;
    bool hasScale = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool hasOpacity = false;
    uint8_t opacity = 255;
    bool hasVisible = false;
    bool visible = true;
};

struct LayoutAnimationTrack {
    std::vector<std::string> target;
    // Sorted by frame.
    std::vector<LayoutKeyframe> keyframes;
};

struct LayoutAnimation {
    std::string name;
    // Length in frames.
    int length = 0;
    bool loop = false;
    std::vector<LayoutAnimationTrack> tracks;
};

struct LayoutAnimationSet {
    std::vector<LayoutAnimation> animations;
    const LayoutAnimation* find(const std::string& name) const;
};

class LayoutAnimator {
public:
    static constexpr int kFramesPerSecond = 30;
    enum class Loop { kAsAuthored, kOnce, kForever };

    // Starts the animation `name` bound to root (restarting it when it
    // already plays there). An unknown name, or a root without animations,
    // is reported and nothing plays: false. A track whose widget is missing
    // is reported and skipped.
    static bool play(Widget* root, const std::string& name, std::function<void()> onEnd = nullptr,
                     Loop loop = Loop::kAsAuthored);
    // Stops without calling the end callback; the widgets keep the values
    // they have.
    static void stop(Widget* root, const std::string& name);
    static void stopAll(Widget* root);
    // Stops everything playing on root and unbinds its animations: later
    // plays on it are unknown names.
    static void removeAll(Widget* root);
    static bool isPlaying(const Widget* root, const std::string& name);
};

}  // namespace eng
