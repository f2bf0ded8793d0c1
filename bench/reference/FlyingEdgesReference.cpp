/*
 * Runs VTK's Flying Edges filter over a cube of values. The constructor copies the values into an
 * image and sets up the filter, but contours nothing; each call to Contour then does the whole
 * extraction and reports its size.
 */
#include "bench/reference/FlyingEdgesReference.h"

#include <vtkFloatArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>

namespace rolvex_bench {

struct FlyingEdgesReference::Impl {
    vtkSmartPointer<vtkImageData> image = vtkSmartPointer<vtkImageData>::New();
    vtkSmartPointer<vtkFlyingEdges3D> filter = vtkSmartPointer<vtkFlyingEdges3D>::New();
};

FlyingEdgesReference::FlyingEdgesReference(const float* values, int n, float isovalue)
    : impl_(std::make_unique<Impl>()) {
    // VTK's first axis is its fastest: our z, y and x become its x, y and z, so the
    // values go over in the order they are in.
    impl_->image->SetDimensions(n, n, n);
    auto scalars = vtkSmartPointer<vtkFloatArray>::New();
    scalars->SetName("value");
    // The cast comes first so that the product is a vtkIdType; as an int it would overflow at n =
    // 1300.
    scalars->SetNumberOfTuples(static_cast<vtkIdType>(n) * n * n);
    for (vtkIdType i = 0; i < scalars->GetNumberOfTuples(); ++i)
        scalars->SetValue(i, values[i]);
    impl_->image->GetPointData()->SetScalars(scalars);

    impl_->filter->SetInputData(impl_->image);
    impl_->filter->SetValue(0, isovalue);
    impl_->filter->ComputeNormalsOn();
    impl_->filter->ComputeGradientsOff();
    impl_->filter->ComputeScalarsOff();
}

FlyingEdgesReference::~FlyingEdgesReference() = default;

int FlyingEdgesReference::Contour(int& triangles) {
    // Marks the filter as changed. Without this, Update would find the output current and a
    // repeated call would do no work.
    impl_->filter->Modified();
    impl_->filter->Update();
    vtkPolyData* out = impl_->filter->GetOutput();
    triangles = static_cast<int>(out->GetNumberOfPolys());
    return static_cast<int>(out->GetNumberOfPoints());
}

void FlyingEdgesReference::UseOneThread() {
    // Both settings apply to the whole process, not to one object.
    vtkSMPTools::SetBackend("Sequential");
    vtkSMPTools::Initialize(1);
}

}  // namespace rolvex_bench
