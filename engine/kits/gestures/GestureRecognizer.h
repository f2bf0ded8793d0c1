#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector2.h"

namespace engine {

/// One shape of the library: an id the game gives meaning to, a name for people, and
/// the stroke as drawn once (any size, place and number of points).
struct GesturePattern {
    int id = 0;
    std::string name;
    std::vector<Vector2> points;
};

/// What a finished stroke matched. The one empty result (None()) means nothing did.
struct GestureResult {
    /// The matched pattern's id and name; -1 and empty for no match.
    int id = -1;
    std::string name;
    /// 0..1: how close the stroke came to the pattern, 1 for the same shape.
    float score = 0;

    bool matched() const { return id != -1 || !name.empty(); }
    /// The shared empty result.
    static const GestureResult& None();
};

/// Matches single strokes against a library of patterns by template matching. Both
/// sides are brought to one form before they are compared: resampled to kPoints points
/// evenly spaced along the path, turned so that the line from the centroid to the
/// first point lies along +x, scaled into a kSquare square (a stroke that is much
/// thinner than it is long, such as a straight line, keeps its proportions), and moved
/// to have its centroid at the origin. The distance between two such forms is the mean
/// distance of corresponding points at the best turn within ±45°, which a
/// golden-section search finds. A stroke matches the nearest pattern when its score
/// reaches minScore. Orientation does not matter; the direction of drawing does.
class GestureRecognizer {
public:
    static constexpr int kPoints = 64;
    static constexpr float kSquare = 250;
    /// Thinner than this fraction of its length, a stroke keeps its proportions.
    static constexpr float kOneDimensional = 0.3f;

    /// 0..1: the lowest score that counts as a match.
    float minScore = 0.85f;

    /// False (and nothing added) for a pattern without two distinct points.
    bool Add(const GesturePattern& pattern);
    void Clear() { templates_.clear(); }
    int count() const { return static_cast<int>(templates_.size()); }

    /// The best match, or None() when no pattern comes close enough, the library is
    /// empty or the stroke has no length.
    GestureResult Recognize(const std::vector<Vector2>& stroke) const;

    /// A stroke in the compared form; empty when it has no length.
    static std::vector<Vector2> Normalize(const std::vector<Vector2>& stroke);
    /// Mean point distance of two normalised strokes at the best turn within ±45°.
    static float Distance(const std::vector<Vector2>& candidate,
                          const std::vector<Vector2>& pattern);
    /// Total length of a stroke's path.
    static float PathLength(const std::vector<Vector2>& stroke);

private:
    struct Template {
        GesturePattern pattern;
        std::vector<Vector2> form;
    };
    std::vector<Template> templates_;
};

}  // namespace engine
