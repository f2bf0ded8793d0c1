/*
 * Matches a drawn stroke to stored patterns by shape, whatever its position, size or rotation.
 * Normalize brings both to a common form: evenly spaced points, first point turned to angle zero,
 * scaled to a square and centred on the origin. Add stores that form for each pattern, and
 * Recognize compares the stroke's form with each of them through Distance, which also tries small
 * turns. Points are compared pair by pair, so a stroke drawn in the opposite direction is a
 * different shape.
 */
#include "engine/kits/gestures/GestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// The search for the best turn: ±45° down to a 2° bracket.
constexpr float kAngleRange = 45 * kPi / 180;
constexpr float kAnglePrecision = 2 * kPi / 180;
// About 0.618, the golden ratio's fraction, which lets Distance reuse one probe in each round.
const float kPhi = 0.5f * (-1 + std::sqrt(5.0f));

Vector2 Centroid(const std::vector<Vector2>& points) {
    Vector2 sum{0, 0};
    for (const Vector2& p : points)
        sum += p;
    return sum / static_cast<float>(points.size());
}

// Places n points at equal steps along the path, so drawing speed does not matter. n points have n
// - 1 gaps. The stroke must not be empty and its length must be above zero.
std::vector<Vector2> Resample(const std::vector<Vector2>& stroke, int n) {
    const float interval = GestureRecognizer::PathLength(stroke) / static_cast<float>(n - 1);
    std::vector<Vector2> out{stroke.front()};
    out.reserve(static_cast<size_t>(n));
    float carried = 0;
    Vector2 previous = stroke.front();
    for (size_t i = 1; i < stroke.size(); ++i) {
        Vector2 current = stroke[i];
        float d = Vector2::Distance(previous, current);
        // A long segment can yield several points. With a step of 4, 1 already carried and a
        // segment of 10, the first point lies 0.3 along it, the next 4 further on, and the
        // remaining 3 are carried over. The test on d prevents a division by zero for repeated
        // points.
        while (carried + d >= interval && d > 0 && static_cast<int>(out.size()) < n) {
            const float t = (interval - carried) / d;
            const Vector2 q = previous + (current - previous) * t;
            out.push_back(q);
            previous = q;
            d = Vector2::Distance(previous, current);
            carried = 0;
        }
        carried += d;
        previous = current;
    }
    // Rounding may leave the last point or two short.
    while (static_cast<int>(out.size()) < n)
        out.push_back(stroke.back());
    return out;
}

std::vector<Vector2> RotateBy(const std::vector<Vector2>& points, float radians) {
    const Vector2 c = Centroid(points);
    const float cos = std::cos(radians), sin = std::sin(radians);
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (const Vector2& p : points) {
        const Vector2 d = p - c;
        out.push_back({d.x * cos - d.y * sin + c.x, d.x * sin + d.y * cos + c.y});
    }
    return out;
}

// Mean distance between points of equal index. Both lists must have the same non-zero size, which
// holds for forms made by Normalize.
float PathDistance(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    float sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += Vector2::Distance(a[i], b[i]);
    return sum / static_cast<float>(a.size());
}

}  // namespace

const GestureResult& GestureResult::None() {
    static const GestureResult none;
    return none;
}

float GestureRecognizer::PathLength(const std::vector<Vector2>& stroke) {
    float length = 0;
    for (size_t i = 1; i < stroke.size(); ++i)
        length += Vector2::Distance(stroke[i - 1], stroke[i]);
    return length;
}

std::vector<Vector2> GestureRecognizer::Normalize(const std::vector<Vector2>& stroke) {
    // Rejects strokes without a usable length; the negated comparison also catches a length that
    // is not a number. An empty result is how callers learn of this.
    if (stroke.size() < 2 || !(PathLength(stroke) > 0) || !std::isfinite(PathLength(stroke)))
        return {};
    std::vector<Vector2> points = Resample(stroke, kPoints);

    const Vector2 c = Centroid(points);
    // The angle from the centre to the first point; turning back by it gives strokes drawn at
    // different tilts the same starting angle.
    const float indicative = std::atan2(points.front().y - c.y, points.front().x - c.x);
    points = RotateBy(points, -indicative);

    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const Vector2& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    const float longer = std::max(w, h);
    if (!(longer > 0)) return {};
    // A nearly straight stroke keeps its proportions. Scaled side by side, a wobble of 2 across a
    // width of 200 would be stretched as tall as the line is long, and a height of zero would
    // divide by zero.
    const bool thin = std::min(w, h) / longer < kOneDimensional;
    const float sx = kSquare / (thin ? longer : w);
    const float sy = kSquare / (thin ? longer : h);
    for (Vector2& p : points)
        p = {p.x * sx, p.y * sy};

    const Vector2 moved = Centroid(points);
    for (Vector2& p : points)
        p -= moved;
    return points;
}

// Golden-section search for the turn that brings the candidate closest. The first probes lie at
// about -10.6° and +10.6°; if the left one is better, the range shrinks to -45°..10.6° and the old
// left probe becomes the new right one. Each round thus needs one new measurement, and eight
// rounds bring 90° below 2°. It assumes a single valley within the range.
float GestureRecognizer::Distance(const std::vector<Vector2>& candidate,
                                  const std::vector<Vector2>& pattern) {
    float a = -kAngleRange, b = kAngleRange;
    float x1 = kPhi * a + (1 - kPhi) * b;
    float f1 = PathDistance(RotateBy(candidate, x1), pattern);
    float x2 = (1 - kPhi) * a + kPhi * b;
    float f2 = PathDistance(RotateBy(candidate, x2), pattern);
    while (std::abs(b - a) > kAnglePrecision) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = kPhi * a + (1 - kPhi) * b;
            f1 = PathDistance(RotateBy(candidate, x1), pattern);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = (1 - kPhi) * a + kPhi * b;
            f2 = PathDistance(RotateBy(candidate, x2), pattern);
        }
    }
    return std::min(f1, f2);
}

bool GestureRecognizer::Add(const GesturePattern& pattern) {
    std::vector<Vector2> form = Normalize(pattern.points);
    if (form.empty()) return false;
    templates_.push_back({pattern, std::move(form)});
    return true;
}

GestureResult GestureRecognizer::Recognize(const std::vector<Vector2>& stroke) const {
    const std::vector<Vector2> form = Normalize(stroke);
    if (form.empty() || templates_.empty()) return GestureResult::None();
    const Template* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const Template& t : templates_) {
        const float d = Distance(form, t.form);
        // Strictly less, so of two equally close patterns the one added first wins.
        if (d < nearest) {
            nearest = d;
            best = &t;
        }
    }
    const float halfDiagonal = 0.5f * std::sqrt(2 * kSquare * kSquare);
    // A perfect fit scores 1, and a mean distance of half the square's diagonal scores 0. For a
    // square of side 100 that is about 70.7, so a distance of 7.07 scores 0.9. Larger distances go
    // below zero.
    const float score = 1 - nearest / halfDiagonal;
    if (!best || !(score >= minScore)) return GestureResult::None();
    return {best->pattern.id, best->pattern.name, score};
}

}  // namespace engine
