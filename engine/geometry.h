/*
 * Holds positions, areas, colours and affine maps by value, with no heap memory or shared state.
 * Rect is built from a Vec2 and a Size, and Transform2D maps a Vec2 from one coordinate space to
 * another. Transforms are chained with concat, and inverse leads a point back the other way.
 * Comparisons are exact, without a tolerance, so computed floats match only when they are equal.
 */
#pragma once
// Plain value types of the engine: points, sizes, rectangles, colours and the
// 2D affine transform used for node-to-parent conversions.
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Width and height are expected not to be negative: with a negative width getMaxX lies left of
// getMinX and containsPoint is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    float getMinX() const { return origin.x; }
    float getMinY() const { return origin.y; }
    float getMaxX() const { return origin.x + size.width; }
    float getMaxY() const { return origin.y + size.height; }
    // Edges count as inside.
    bool containsPoint(const Vec2& p) const {
        // Rect(10, 20, 30, 40) spans 10 to 40 and 20 to 60, so (40, 60) is inside. A Rect of zero
        // size still contains its origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform2D {
    // The defaults leave a point unchanged. (a, b) is where a unit step along x ends up, (c, d)
    // the same for y.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    Vec2 apply(const Vec2& p) const { return Vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
    // this after other: (this * other)(p) = this(other(p)).
    Transform2D concat(const Transform2D& o) const {
        // With this scaling by 2 and o moving by (5, 0), r.tx is 2 * 5 = 10, so (1, 0) goes to 12,
        // the same as moving to 6 and then doubling.
        Transform2D r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }
    // A singular transform (a zero scale) inverts to the identity.
    Transform2D inverse() const {
        float det = a * d - b * c;
        if (det == 0.0f) {
            return Transform2D();
        }
        // One division: hit tests invert a transform per touch target.
        const float k = 1.0f / det;
        Transform2D r;
        r.a = d * k;
        r.b = -b * k;
        r.c = -c * k;
        r.d = a * k;
        // The offset has to be undone in the inverted scale. For a = d = 2 and tx = 10, det is 4,
        // k is 0.25, r.a is 0.5 and r.tx is -20 * 0.25 = -5, so 12 goes back to 1.
        r.tx = (c * ty - d * tx) * k;
        r.ty = (b * tx - a * ty) * k;
        return r;
    }
};

}  // namespace eng
