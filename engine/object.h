#pragma once
// Reference-counted engine objects. An object starts with one reference held
// by its creator; release() of the last reference deletes it. autorelease()
// hands that reference to the release pool, which the director drains at the
// end of every frame, so an object made with a static create() lives at least
// until the end of the current frame unless someone retains it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain();
    // Deletes the object when this was the last reference.
    void release();
    // Releases one reference at the next pool drain. Returns this.
    Object* autorelease();

    uint32_t getReferenceCount() const { return refCount_; }

private:
    uint32_t refCount_ = 1;
};

// Marks a freshly made object (one reference) as owned by the release pool.
template <class T>
T* Autorelease(T* object) {
    if (object != nullptr) {
        object->autorelease();
    }
    return object;
}

class ReleasePool {
public:
    static ReleasePool& Instance();

    void add(Object* object);
    // Releases every pooled reference, including those added while draining.
    void drain();
    size_t size() const { return objects_.size(); }
    // Whether the pool holds a reference to this object.
    bool contains(const Object* object) const;

private:
    std::vector<Object*> objects_;
};

}  // namespace eng
