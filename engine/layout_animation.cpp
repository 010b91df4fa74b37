/*
 * Plays keyframed animations as actions of their root widget. LayoutAnimator::play() looks the
 * name up in the set bound to the root, stops a running animation of that name there and runs a
 * new LayoutAnimationAction. On starting, the action resolves each track's name path to a node;
 * its steps then turn elapsed ticks into a frame number and write the interpolated properties. The
 * shared list Playing() is what stop(), stopAll() and isPlaying() search: an action enters it in
 * startWithTarget() and leaves it in stop().
 */
#include "engine/layout_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/engine_time.h"
#include "engine/log.h"
#include "engine/widget.h"

namespace eng {
namespace {

const Ticks kTicksPerFrame = SecondsToTicks(1.0 / LayoutAnimator::kFramesPerSecond);

class LayoutAnimationAction;

// Animations playing now, so that they can be found by root and name.
std::vector<LayoutAnimationAction*>& Playing() {
    // Raw pointers, not retained: an action has to pass through stop() before it is destroyed, as
    // its destructor does not take it out of the list.
    static std::vector<LayoutAnimationAction*> playing;
    return playing;
}

// Joins the names for a report: "menu" and "title" give menu/title.
std::string PathText(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& name : path) {
        text += text.empty() ? name : "/" + name;
    }
    return text.empty() ? "(root)" : text;
}

float Lerp(float a, float b, double f) {
    return static_cast<float>(a + (b - a) * f);
}

class LayoutAnimationAction : public Action {
public:
    LayoutAnimationAction(std::shared_ptr<const LayoutAnimationSet> set,
                          const LayoutAnimation* animation, bool loop, std::function<void()> onEnd)
        : set_(std::move(set)), animation_(animation), loop_(loop), onEnd_(std::move(onEnd)) {
        // A whole number of ticks per frame, so the end falls exactly on a frame boundary.
        length_ = static_cast<Ticks>(animation_->length) * kTicksPerFrame;
    }
    ~LayoutAnimationAction() override { releaseTargets(); }

    const Widget* root() const { return root_; }
    const std::string& name() const { return animation_->name; }

    // Fills targets_ in step with animation_->tracks, with null for a missing widget, so that
    // apply() can pair the two by index. The cast relies on play() running the action on a Widget.
    void startWithTarget(Node* target) override {
        // Comes before root_ changes, because releaseTargets() tells by root_ which entry was not
        // retained.
        releaseTargets();
        Action::startWithTarget(target);
        root_ = static_cast<Widget*>(target);
        elapsed_ = 0;
        done_ = false;
        for (const LayoutAnimationTrack& track : animation_->tracks) {
            Node* node = root_;
            for (const std::string& name : track.target) {
                node = node->getChildByName(name);
                if (node == nullptr) {
                    break;
                }
            }
            if (node == nullptr) {
                Log("Layout animation \"%s\": no widget \"%s\"; its track is skipped",
                    animation_->name.c_str(), PathText(track.target).c_str());
            } else if (node != root_) {
                // The root outlives its own actions; retaining it would
                // keep a root removed without cleanup alive for ever.
                node->retain();
            }
            targets_.push_back(node);
        }
        Playing().push_back(this);
    }

    void step(Ticks dt) override {
        if (done_) {
            return;
        }
        // A negative dt counts as zero, so time does not run backwards.
        elapsed_ += dt > 0 ? dt : 0;
        if (loop_) {
            // Keeping the remainder loses no time at the seam: a 30-frame loop that reaches frame
            // 31.5 goes on from 1.5. The check avoids a division by zero for an animation of no
            // length.
            if (length_ > 0) {
                elapsed_ %= length_;
            }
            apply(elapsed_);
            return;
        }
        if (elapsed_ >= length_) {
            // Clamped so that a late step applies the exact end values.
            elapsed_ = length_;
            apply(length_);
            done_ = true;
            // done_ is set and the callback moved to a local before the call, so it runs at most
            // once and nothing of this action is read after it returns.
            std::function<void()> onEnd;
            onEnd.swap(onEnd_);
            if (onEnd) {
                onEnd();
            }
            return;
        }
        apply(elapsed_);
    }

    bool isDone() const override { return done_; }

    void stop() override {
        auto& playing = Playing();
        playing.erase(std::remove(playing.begin(), playing.end(), this), playing.end());
        // Has to precede clearing root_: with root_ null, a track on the root itself would release
        // a widget that was not retained here.
        releaseTargets();
        root_ = nullptr;
    }

private:
    void releaseTargets() {
        for (Node* n : targets_) {
            if (n != nullptr && n != root_) {
                n->release();
            }
        }
        targets_.clear();
    }

    void apply(Ticks at) {
        // The frame keeps its fraction, so motion is not limited to 30 positions a second.
        const double frame = static_cast<double>(at) / static_cast<double>(kTicksPerFrame);
        for (size_t i = 0; i < targets_.size(); ++i) {
            if (targets_[i] != nullptr) {
                applyTrack(animation_->tracks[i], targets_[i], frame);
            }
        }
    }

    // The keyframes around `frame` that set a property: the last at or
    // before it and the first after it (either may be missing).
    template <class Has>
    static void Around(const std::vector<LayoutKeyframe>& keys, double frame, Has has,
                       const LayoutKeyframe** before, const LayoutKeyframe** after) {
        *before = nullptr;
        *after = nullptr;
        // Relies on keys sorted by frame. Of several keys on one frame the last wins, as each
        // overwrites `before`. With keys at 0, 10 and 20, frame 12 gives 10 and 20.
        for (const LayoutKeyframe& k : keys) {
            if (!has(k)) {
                continue;
            }
            if (k.frame <= frame) {
                *before = &k;
            } else {
                *after = &k;
                return;
            }
        }
    }

    // Needs a non-null `a`. Between keys at 10 and 20, frame 12.5 gives 0.25; with no later key
    // the result is 0.
    static double Fraction(const LayoutKeyframe* a, const LayoutKeyframe* b, double frame) {
        if (b == nullptr || b->frame == a->frame) {
            return 0.0;
        }
        return (frame - a->frame) / static_cast<double>(b->frame - a->frame);
    }

    static void applyTrack(const LayoutAnimationTrack& track, Node* node, double frame) {
        const LayoutKeyframe* a;
        const LayoutKeyframe* b;
        Around(
            track.keyframes, frame, [](const LayoutKeyframe& k) { return k.hasPosition; }, &a, &b);
        // Null means that no key has been reached yet, so the widget's own value is left alone;
        // the same test guards the other properties.
        if (a != nullptr) {
            double f = Fraction(a, b, frame);
            node->setPosition(b == nullptr ? a->position
                                           : Vec2(Lerp(a->position.x, b->position.x, f),
                                                  Lerp(a->position.y, b->position.y, f)));
        }
        Around(
            track.keyframes, frame, [](const LayoutKeyframe& k) { return k.hasScale; }, &a, &b);
        if (a != nullptr) {
            double f = Fraction(a, b, frame);
            node->setScaleX(b == nullptr ? a->scaleX : Lerp(a->scaleX, b->scaleX, f));
            node->setScaleY(b == nullptr ? a->scaleY : Lerp(a->scaleY, b->scaleY, f));
        }
        Around(
            track.keyframes, frame, [](const LayoutKeyframe& k) { return k.hasOpacity; }, &a, &b);
        if (a != nullptr) {
            double f = Fraction(a, b, frame);
            float o = b == nullptr ? a->opacity : Lerp(a->opacity, b->opacity, f);
            // Halfway from 255 to 0 is 127.5, which rounds to 128.
            node->setOpacity(
                static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, o)))));
        }
        Around(
            track.keyframes, frame, [](const LayoutKeyframe& k) { return k.hasVisible; }, &a, &b);
        // There is nothing to blend, so `b` is ignored.
        if (a != nullptr) {
            node->setVisible(a->visible);
        }
    }

    // Keeps animation_, which points into this set, valid even if the root is given another set
    // meanwhile.
    std::shared_ptr<const LayoutAnimationSet> set_;
    const LayoutAnimation* animation_;
    bool loop_;
    std::function<void()> onEnd_;
    Ticks length_ = 0;
    Ticks elapsed_ = 0;
    bool done_ = false;
    Widget* root_ = nullptr;
    std::vector<Node*> targets_;
};

LayoutAnimationAction* FindPlaying(const Widget* root, const std::string& name) {
    for (LayoutAnimationAction* a : Playing()) {
        if (a->root() == root && a->name() == name) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

// The result points into the vector: it lasts only until `animations` is changed or destroyed.
const LayoutAnimation* LayoutAnimationSet::find(const std::string& name) const {
    for (const LayoutAnimation& a : animations) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

bool LayoutAnimator::play(Widget* root, const std::string& name, std::function<void()> onEnd,
                          Loop loop) {
    if (root == nullptr) {
        Log("Layout animation \"%s\": no root widget", name.c_str());
        return false;
    }
    const std::shared_ptr<const LayoutAnimationSet>& set = root->getLayoutAnimations();
    const LayoutAnimation* animation = set ? set->find(name) : nullptr;
    if (animation == nullptr) {
        Log("Layout animation \"%s\": unknown on widget \"%s\"", name.c_str(),
            root->getName().c_str());
        return false;
    }
    // Ends an earlier run, without its callback, before the new action joins the list.
    stop(root, name);
    // kOnce overrides an authored loop, and kForever loops an animation authored to play once.
    bool looping = loop == Loop::kForever || (loop == Loop::kAsAuthored && animation->loop);
    Action* action = new LayoutAnimationAction(set, animation, looping, std::move(onEnd));
    root->runAction(action);
    // Gives up the reference that came with new; the action now depends on the one held for
    // running it.
    action->release();
    return true;
}

void LayoutAnimator::stop(Widget* root, const std::string& name) {
    // Stopping one may not stop another, but walk a copy all the same.
    std::vector<LayoutAnimationAction*> playing = Playing();
    for (LayoutAnimationAction* a : playing) {
        if (a->root() == root && a->name() == name && a->isRunning()) {
            root->stopAction(a);
        }
    }
}

void LayoutAnimator::stopAll(Widget* root) {
    // A copy, because LayoutAnimationAction::stop() erases from Playing() and would upset a walk
    // over the list itself.
    std::vector<LayoutAnimationAction*> playing = Playing();
    for (LayoutAnimationAction* a : playing) {
        if (a->root() == root && a->isRunning()) {
            root->stopAction(a);
        }
    }
}

void LayoutAnimator::removeAll(Widget* root) {
    if (root == nullptr) {
        return;
    }
    stopAll(root);
    root->setLayoutAnimations(nullptr);
}

// Still true inside an animation's own end callback, since the action leaves the list in stop()
// and not when it is done.
bool LayoutAnimator::isPlaying(const Widget* root, const std::string& name) {
    return FindPlaying(root, name) != nullptr;
}

}  // namespace eng
