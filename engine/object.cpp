#include "engine/object.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"

namespace eng {

Object::~Object() = default;

void Object::retain() {
    ++refCount_;
}

void Object::release() {
    if (refCount_ == 0) {
        // A double release would free the object twice; stop here instead.
        Log("Object: release of an object with no references (%p)", static_cast<void*>(this));
        std::abort();
    }
    --refCount_;
    if (refCount_ == 0) {
        delete this;
    }
}

Object* Object::autorelease() {
    ReleasePool::Instance().add(this);
    return this;
}

ReleasePool& ReleasePool::Instance() {
    static ReleasePool pool;
    return pool;
}

void ReleasePool::add(Object* object) {
    objects_.push_back(object);
}

void ReleasePool::drain() {
    // Destructors may autorelease more objects; drain until nothing is left.
    while (!objects_.empty()) {
        std::vector<Object*> batch;
        batch.swap(objects_);
        for (Object* object : batch) {
            object->release();
        }
    }
}

bool ReleasePool::contains(const Object* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace eng
