#pragma once
// Skeletal-animation stand-in. An armature file (our JSON armature format,
// described in engine/README.md; files keep the paths the game gives, some
// ending in ".ExportJson") holds armatures by name: a box size, bones with a
// position and a list of displays (image names), and movements with a length
// in frames at 30 frames a second and a loop flag. Nothing is drawn; what a
// headless game needs is the movement clock and its events, bone lookups and
// display swaps.
//
// The movement clock runs in the scheduler step on scaled time (so the global
// time scale slows or freezes it) and only while the armature is running (in
// the running scene's tree). One clock step, for the movement playing:
//   1. after playMovement(), the start event;
//   2. the time advances by the frame's scaled delta;
//   3. a looping movement that reached its length gives a loop-complete event
//      per length passed and goes on; any other gives the complete event and
//      stops on its last frame.
// A callback that plays, stops or pauses a movement (or removes the armature)
// ends the step: the new movement starts on the next clock step.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_time.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace eng {

// Movements are timed in frames of 1/30 s, whatever the director's frame
// interval.
constexpr Ticks kArmatureFrameTicks = kTicksPerSecond / 30;

struct BoneData {
    std::string name;
    Vec2 position;
    std::vector<std::string> displays;
    int displayIndex = -1;  // -1: none shown
};

struct MovementData {
    std::string name;
    int frames = 0;
    bool loop = false;
    Ticks duration() const { return static_cast<Ticks>(frames) * kArmatureFrameTicks; }
};

struct ArmatureData {
    std::string name;
    std::string file;  // the file it came from
    Size size;
    std::vector<BoneData> bones;
    std::vector<MovementData> movements;
    const MovementData* findMovement(const std::string& movement) const;
};

class ArmatureDataManager {
public:
    static ArmatureDataManager& Instance();

    // Reads an armature file through FileUtils and registers its armatures
    // by name. A file already added is not read again (true). A missing file
    // or one whose root is not an armature file is logged and adds nothing
    // (false); a malformed armature in it is logged and skipped while the
    // others load. An armature name already registered is taken over by the
    // newer file.
    bool addArmatureFileInfo(const std::string& file);
    bool isFileLoaded(const std::string& file) const;
    // Unregisters the armatures the file added and still owns; armatures
    // already made from them keep working.
    void removeArmatureFileInfo(const std::string& file);
    void removeAllArmatureFileInfo();

    // Null on a miss.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    bool hasArmatureData(const std::string& name) const { return armatures_.count(name) != 0; }

private:
    ArmatureDataManager() = default;
    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    std::vector<std::string> files_;
};

// One bone of one armature. Owned by its armature; positions are in the
// armature's node space (origin at the bottom left of its box).
class Bone {
public:
    explicit Bone(const BoneData& data);

    const std::string& getName() const { return name_; }
    const Vec2& getPosition() const { return position_; }
    const std::vector<std::string>& getDisplays() const { return displays_; }
    // The display shown, -1 for none.
    int getDisplayIndex() const { return displayIndex_; }
    // The image name shown; empty for none.
    std::string getDisplayName() const;
    // Shows display `index` of the list (-1 shows none). An index outside
    // the list is logged and changes nothing (false).
    bool setDisplayIndex(int index);
    // Replaces the display shown by the image (a sprite-frame or image-file
    // name) and shows it; a bone that shows none gets it as a new display.
    // An image that is neither a cached frame nor a file is logged, and
    // kept, so a sheet loaded later still finds it.
    void changeDisplayImage(const std::string& image);

private:
    std::string name_;
    Vec2 position_;
    std::vector<std::string> displays_;
    int displayIndex_;
};

class Armature;

enum class MovementEventType { kStart, kComplete, kLoopComplete };

using MovementEventCallback =
    std::function<void(Armature* armature, MovementEventType type, const std::string& movement)>;

// Subclassable: game units derive from it, call initWithName() from their
// own init, and override onEnter()/onExit() calling the base.
class Armature : public Node {
public:
    // An armature with no bones or movements.
    static Armature* create();
    // Built from registered data; null and a log line when the name is not
    // registered.
    static Armature* create(const std::string& name);

    Armature();
    ~Armature() override;
    bool init() override;
    // Takes the bones, movements and box size of the registered armature.
    // False and a log line on a miss; the armature then stays empty.
    bool initWithName(const std::string& name);

    const std::string& getArmatureName() const { return name_; }
    bool hasData() const { return data_ != nullptr; }

    // ---- Bones ----
    // Null on a miss (the caller reports it).
    Bone* getBone(const std::string& name) const;
    std::vector<Bone*> getBones() const;

    // ---- Movements ----
    bool hasMovement(const std::string& name) const;
    std::vector<std::string> getMovementNames() const;
    // Plays the movement with its own length and loop flag, from its first
    // frame (again from the start when it is already playing; the movement
    // it replaces gives no event). An unknown name is logged and what plays
    // goes on.
    void playMovement(const std::string& name);
    // pause/resume hold and continue the clock; stop ends the movement
    // without an event, leaving its pose (resume does not restart it).
    void pauseMovement();
    void resumeMovement();
    void stopMovement();
    bool isMovementPlaying() const { return playing_ && !paused_; }
    bool isMovementPaused() const { return playing_ && paused_; }
    // The movement playing or played last; empty before any.
    const std::string& getCurrentMovementName() const;
    // Whole frames (of 1/30 s) into the current movement or loop.
    int getCurrentMovementFrame() const;

    void setMovementEventCallback(MovementEventCallback callback);

    void onEnter() override;

private:
    void ensureClock();
    void advanceMovement(float dt);
    // Calls the callback; false when the call changed the movement state.
    bool notify(MovementEventType type, const std::string& movement);

    std::string name_;
    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;

    const MovementData* current_ = nullptr;
    bool playing_ = false;
    bool paused_ = false;
    bool startPending_ = false;
    Ticks elapsed_ = 0;
    unsigned long generation_ = 0;
    MovementEventCallback callback_;
};

}  // namespace eng
