/*
 * Turns JSON armature files into shared, read-only data and runs movement clocks on nodes built
 * from it. The manager parses and checks each entry, then keeps it by name; an armature copies the
 * bones, which it may change, and shares the rest through a shared_ptr. Playing a movement only
 * sets state: the scheduler callback advances the time and sends the events. Since a callback can
 * change that state in the middle of a step, each change bumps a generation counter, which the
 * step compares after every event before it goes on.
 */
#include "engine/armature.h"

#include <algorithm>

#include "engine/art_json.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"

namespace eng {
namespace {

// The clock's key among this node's schedules; isScheduled() and schedule() must use the same one,
// or ensureClock() would not find the clock it had added.
const char kClockKey[] = "eng.armature.clock";

// Each reader returns an empty text on success, else why the entry is bad.
std::string ReadBone(const rapidjson::Value& v, BoneData* bone) {
    if (!v.IsObject()) {
        return "a bone is not an object";
    }
    if (!artjson::ReadName(v, "name", &bone->name)) {
        return "a bone has no \"name\"";
    }
    auto position = v.FindMember("position");
    if (position != v.MemberEnd() && !artjson::ReadPoint(position->value, &bone->position)) {
        return "bone " + bone->name + ": \"position\" must be [x, y]";
    }
    auto displays = v.FindMember("displays");
    if (displays != v.MemberEnd()) {
        if (!displays->value.IsArray()) {
            return "bone " + bone->name + ": \"displays\" must be an array of names";
        }
        for (auto& d : displays->value.GetArray()) {
            if (!d.IsString() || d.GetStringLength() == 0) {
                return "bone " + bone->name + ": \"displays\" must be an array of names";
            }
            bone->displays.emplace_back(d.GetString(), d.GetStringLength());
        }
    }
    // Without a "display" member the first display is shown, or none (-1) when the list is empty.
    bone->displayIndex = bone->displays.empty() ? -1 : 0;
    auto display = v.FindMember("display");
    if (display != v.MemberEnd()) {
        const int count = static_cast<int>(bone->displays.size());
        // With three displays -1 to 2 pass; with an empty list only -1 does. Bone takes the index
        // over unchecked, so the range has to be settled here.
        if (!display->value.IsInt() || display->value.GetInt() < -1 ||
            display->value.GetInt() >= count) {
            return "bone " + bone->name + ": \"display\" must be -1 or an index of \"displays\"";
        }
        bone->displayIndex = display->value.GetInt();
    }
    return std::string();
}

std::string ReadMovement(const rapidjson::Value& v, MovementData* movement) {
    if (!v.IsObject()) {
        return "a movement is not an object";
    }
    if (!artjson::ReadName(v, "name", &movement->name)) {
        return "a movement has no \"name\"";
    }
    auto frames = v.FindMember("frames");
    // At least one frame keeps the duration above zero; the loop in advanceMovement() subtracts
    // that duration until less than one length is left, and would not end with zero.
    if (frames == v.MemberEnd() || !frames->value.IsInt() || frames->value.GetInt() < 1) {
        return "movement " + movement->name + ": \"frames\" must be a whole number of 1 or more";
    }
    movement->frames = frames->value.GetInt();
    auto loop = v.FindMember("loop");
    if (loop != v.MemberEnd()) {
        if (!loop->value.IsBool()) {
            return "movement " + movement->name + ": \"loop\" must be true or false";
        }
        movement->loop = loop->value.GetBool();
    }
    return std::string();
}

std::string ReadArmature(const rapidjson::Value& v, ArmatureData* armature) {
    if (!v.IsObject()) {
        return "an armature is not an object";
    }
    // Read before everything else, so that the caller's log line can name the armature when a
    // later member is bad.
    if (!artjson::ReadName(v, "name", &armature->name)) {
        return "an armature has no \"name\"";
    }
    auto size = v.FindMember("size");
    if (size != v.MemberEnd() && !artjson::ReadSize(size->value, &armature->size)) {
        return "\"size\" must be [width, height], neither negative";
    }
    auto bones = v.FindMember("bones");
    if (bones != v.MemberEnd()) {
        if (!bones->value.IsArray()) {
            return "\"bones\" must be an array";
        }
        for (auto& b : bones->value.GetArray()) {
            BoneData bone;
            std::string error = ReadBone(b, &bone);
            if (!error.empty()) {
                return error;
            }
            // Bones are looked up by name, so a second one with the same name could not be
            // reached. A duplicate, like any bad bone or movement, rejects the whole armature, not
            // just the entry.
            for (const BoneData& other : armature->bones) {
                if (other.name == bone.name) {
                    return "bone " + bone.name + " is listed twice";
                }
            }
            armature->bones.push_back(std::move(bone));
        }
    }
    auto movements = v.FindMember("movements");
    if (movements != v.MemberEnd()) {
        if (!movements->value.IsArray()) {
            return "\"movements\" must be an array";
        }
        for (auto& m : movements->value.GetArray()) {
            MovementData movement;
            std::string error = ReadMovement(m, &movement);
            if (!error.empty()) {
                return error;
            }
            if (armature->findMovement(movement.name) != nullptr) {
                return "movement " + movement.name + " is listed twice";
            }
            armature->movements.push_back(std::move(movement));
        }
    }
    return std::string();
}

}  // namespace

// ---- Data ----

const MovementData* ArmatureData::findMovement(const std::string& movement) const {
    for (const MovementData& m : movements) {
        if (m.name == movement) {
            return &m;
        }
    }
    return nullptr;
}

ArmatureDataManager& ArmatureDataManager::Instance() {
    static ArmatureDataManager manager;
    return manager;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    if (isFileLoaded(file)) {
        return true;
    }
    rapidjson::Document doc;
    std::string error;
    if (!artjson::LoadObject(file, &doc, &error)) {
        Log("Armature -- file %s skipped: %s", file.c_str(), error.c_str());
        return false;
    }
    auto list = doc.FindMember("armatures");
    if (list == doc.MemberEnd() || !list->value.IsArray()) {
        Log("Armature -- file %s skipped: \"armatures\" must be an array", file.c_str());
        return false;
    }
    // Recorded once the root and its array are sound, even if entries below are skipped. Such a
    // file counts as loaded and is not read again until it is removed, while one that failed above
    // can be tried again.
    files_.push_back(file);
    unsigned index = 0;
    for (auto& entry : list->value.GetArray()) {
        auto data = std::make_shared<ArmatureData>();
        data->file = file;
        error = ReadArmature(entry, data.get());
        if (!error.empty()) {
            Log("Armature -- file %s: armature %u (%s) skipped: %s", file.c_str(), index,
                data->name.empty() ? "no name" : data->name.c_str(), error.c_str());
        } else {
            // Replaces an entry of the same name, whether from an earlier file or from earlier in
            // this one. Armatures built from the old data hold their own reference to it.
            armatures_[data->name] = std::move(data);
        }
        ++index;
    }
    return true;
}

bool ArmatureDataManager::isFileLoaded(const std::string& file) const {
    // Compares the text as given: two spellings of one path count as two files.
    return std::find(files_.begin(), files_.end(), file) != files_.end();
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& file) {
    for (auto it = armatures_.begin(); it != armatures_.end();) {
        // The stored file is that of the latest registration, so a name another file has since
        // taken over stays.
        if (it->second->file == file) {
            it = armatures_.erase(it);
        } else {
            ++it;
        }
    }
    files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
}

void ArmatureDataManager::removeAllArmatureFileInfo() {
    armatures_.clear();
    files_.clear();
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(
    const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

// ---- Bone ----

Bone::Bone(const BoneData& data)
    : name_(data.name),
      position_(data.position),
      displays_(data.displays),
      displayIndex_(data.displayIndex) {}

std::string Bone::getDisplayName() const {
    // Covers both -1 and an empty list before the cast to an unsigned index.
    if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) {
        return std::string();
    }
    return displays_[static_cast<size_t>(displayIndex_)];
}

bool Bone::setDisplayIndex(int index) {
    // The size is cast to int because against an unsigned size -1 would compare as a huge number.
    if (index < -1 || index >= static_cast<int>(displays_.size())) {
        Log("Armature -- bone %s has no display %d (it has %zu)", name_.c_str(), index,
            displays_.size());
        return false;
    }
    displayIndex_ = index;
    return true;
}

void Bone::changeDisplayImage(const std::string& image) {
    if (!SpriteFrameCache::Instance().hasSpriteFrame(image) &&
        !FileUtils::Instance().IsFileExist(image)) {
        Log("Armature -- bone %s: display image not found: %s", name_.c_str(), image.c_str());
    }
    // With two displays and none shown, the image becomes the third and the index 2. Otherwise it
    // overwrites the slot shown, so the earlier name is lost from this bone's list; the shared
    // data keeps it.
    if (displayIndex_ < 0) {
        displays_.push_back(image);
        displayIndex_ = static_cast<int>(displays_.size()) - 1;
    } else {
        displays_[static_cast<size_t>(displayIndex_)] = image;
    }
}

// ---- Armature ----

Armature* Armature::create() {
    return CreateNode<Armature>();
}

Armature* Armature::create(const std::string& name) {
    Armature* armature = new Armature();
    // Until Autorelease() the new object's reference is held here, so a failed init has to release
    // it.
    if (!armature->init() || !armature->initWithName(name)) {
        armature->release();
        return nullptr;
    }
    return Autorelease(armature);
}

Armature::Armature() = default;

Armature::~Armature() = default;

bool Armature::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ensureClock();
    return true;
}

bool Armature::initWithName(const std::string& name) {
    std::shared_ptr<const ArmatureData> data =
        ArmatureDataManager::Instance().getArmatureData(name);
    if (data == nullptr) {
        Log("Armature -- armature not found: %s", name.c_str());
        return false;
    }
    // current_ points into the old data, which may be freed when data_ is replaced below, so it is
    // cleared first. Stopping bumps the generation if a movement was playing, which ends a clock
    // step whose callback loads new data.
    stopMovement();
    current_ = nullptr;
    name_ = name;
    data_ = std::move(data);
    // Destroys the old bones: pointers from getBone() or getBones() do not outlive a reload.
    bones_.clear();
    for (const BoneData& bone : data_->bones) {
        bones_.push_back(std::make_unique<Bone>(bone));
    }
    setContentSize(data_->size);
    ensureClock();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (const auto& bone : bones_) {
        if (bone->getName() == name) {
            return bone.get();
        }
    }
    return nullptr;
}

std::vector<Bone*> Armature::getBones() const {
    std::vector<Bone*> out;
    for (const auto& bone : bones_) {
        out.push_back(bone.get());
    }
    return out;
}

bool Armature::hasMovement(const std::string& name) const {
    return data_ != nullptr && data_->findMovement(name) != nullptr;
}

std::vector<std::string> Armature::getMovementNames() const {
    std::vector<std::string> out;
    if (data_ != nullptr) {
        for (const MovementData& m : data_->movements) {
            out.push_back(m.name);
        }
    }
    return out;
}

void Armature::playMovement(const std::string& name) {
    const MovementData* movement = data_ != nullptr ? data_->findMovement(name) : nullptr;
    if (movement == nullptr) {
        Log("Armature -- %s has no movement %s", name_.empty() ? "(empty armature)" : name_.c_str(),
            name.c_str());
        return;
    }
    // Bumped even when the same movement is played again, so a callback that restarts it still
    // ends the step in progress.
    ++generation_;
    current_ = movement;
    playing_ = true;
    paused_ = false;
    // The start event is sent by the next clock step, not from this call. If the movement is
    // paused before then, the event waits until it is resumed.
    startPending_ = true;
    elapsed_ = 0;
    ensureClock();
}

void Armature::pauseMovement() {
    if (playing_ && !paused_) {
        ++generation_;
        paused_ = true;
    }
}

void Armature::resumeMovement() {
    if (playing_ && paused_) {
        ++generation_;
        paused_ = false;
        ensureClock();
    }
}

void Armature::stopMovement() {
    // current_ and elapsed_ are left alone, so the name and frame of the stopped movement can
    // still be read.
    if (playing_) {
        ++generation_;
        playing_ = false;
        paused_ = false;
        startPending_ = false;
    }
}

const std::string& Armature::getCurrentMovementName() const {
    static const std::string kNone;
    return current_ != nullptr ? current_->name : kNone;
}

int Armature::getCurrentMovementFrame() const {
    // Integer division drops the part frame. A finished 10-frame movement rests one tick short of
    // its length and so gives 9, not 10.
    return static_cast<int>(elapsed_ / kArmatureFrameTicks);
}

void Armature::setMovementEventCallback(MovementEventCallback callback) {
    callback_ = std::move(callback);
}

void Armature::onEnter() {
    Node::onEnter();
    // Cleanup (a removal) drops every schedule of the node; a node that is
    // added again gets its clock back.
    ensureClock();
}

void Armature::ensureClock() {
    Scheduler& scheduler = Director::Instance().getScheduler();
    // Called from several places, so it must not add a second clock: two would advance the
    // movement twice per step.
    if (!scheduler.isScheduled(this, kClockKey)) {
        scheduler.schedule(
            this, kClockKey, [this](float dt) { advanceMovement(dt); }, 0.0f);
    }
}

bool Armature::notify(MovementEventType type, const std::string& movement) {
    if (!callback_) {
        return true;
    }
    // Taken before the call, so that any play, pause, resume or stop made inside it shows up as a
    // difference, even a pause followed by a resume.
    const unsigned long generation = generation_;
    // A copy: the callback may replace itself.
    MovementEventCallback callback = callback_;
    callback(this, type, movement);
    // The running check catches a callback that took the armature out of the scene without
    // touching its movement.
    return generation == generation_ && isRunning();
}

void Armature::advanceMovement(float dt) {
    if (!playing_ || paused_ || current_ == nullptr) {
        return;
    }
    // A copy: a callback may load other data or play another movement.
    const std::string name = current_->name;
    if (startPending_) {
        // Cleared before the event, because a callback that plays a movement sets it again for the
        // next step.
        startPending_ = false;
        if (!notify(MovementEventType::kStart, name)) {
            return;
        }
    }
    // The step that sends the start event also counts its own time.
    elapsed_ += SecondsToTicks(dt);
    // Safe to read after the start event: had the callback changed the movement or the data,
    // notify() would have returned false.
    const Ticks length = current_->duration();
    if (elapsed_ < length) {
        return;
    }
    if (current_->loop) {
        // A long step can pass several lengths: 25 frames' worth of time in a 10-frame loop gives
        // two events and leaves 5 frames. Each length is taken off before its event, so a callback
        // that pauses there keeps the remainder, and a further full length is reported after the
        // resume.
        while (elapsed_ >= length) {
            elapsed_ -= length;
            if (!notify(MovementEventType::kLoopComplete, name)) {
                return;
            }
        }
        return;
    }
    // Rests on the last frame.
    elapsed_ = length - 1;
    // Stopped before the event goes out, so the callback sees a finished movement and what it
    // plays next is not undone here.
    playing_ = false;
    ++generation_;
    notify(MovementEventType::kComplete, name);
}

}  // namespace eng
