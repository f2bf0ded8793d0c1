#pragma once

// VTK's Flying Edges as the yardstick for our chunk mesher. VTK's headers don't build
// as C++20, so they stay behind this plain interface in a C++17 library of their own.

#include <memory>

namespace rolvex_bench {

/// One volume handed to VTK's Flying Edges, contoured on the calling thread.
class FlyingEdgesReference {
public:
    /// n³ values (z fastest, then y, then x), copied; the surface is where they cross
    /// the isovalue. Normals are computed from the gradient, as our mesher does.
    FlyingEdgesReference(const float* values, int n, float isovalue);
    ~FlyingEdgesReference();
    FlyingEdgesReference(const FlyingEdgesReference&) = delete;
    FlyingEdgesReference& operator=(const FlyingEdgesReference&) = delete;

    /// Contours the volume again; returns the points made and sets the triangles.
    int Contour(int& triangles);

    /// Keeps VTK's parallel loops on the calling thread.
    static void UseOneThread();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rolvex_bench
