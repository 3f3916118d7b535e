#pragma once

#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;

// How the linear deflection of a mesh is measured.
enum EnDiscreteEpsilonType : int {
  kDiscreteAbsolute = 0,  // in model units (mm)
  kDiscreteRelative = 1,  // as a fraction of the body's size
};

// Settings and entry of the kernel's faceting.
//
// The linear deflection is the largest distance between a triangle and the face it stands for
// (mm, or a fraction of the body's box diagonal when relative); the angular deflection is the
// largest angle (radians) between the normals of neighbouring triangles of one face. Both must
// be positive.
class ORMO_KERNEL_API CMeshParameter {
 public:
  CMeshParameter(double linearDeflection = 500.0, double angularDeflection = kPi / 4,
                 EnDiscreteEpsilonType type = kDiscreteAbsolute);

  double LinearDeflection() const { return m_linear; }
  double AngularDeflection() const { return m_angular; }
  EnDiscreteEpsilonType DeflectionType() const { return m_type; }

  // A triangle mesh of the body. vertices: x, y, z per vertex (mm); normals: the unit outward
  // normal of the face at each vertex; triangleIndices: three vertex indices per triangle,
  // counter-clockwise seen from outside. Vertices are shared within a face, not between faces
  // (their normals differ). The output vectors are cleared first; lines and textures stay
  // empty (those outputs and the int are reserved and may be null). False (outputs empty) for a
  // null or empty body or a face that cannot be meshed.
  bool GetMeshAndLines(const CBody* body, std::vector<float>& vertices, std::vector<float>& normals,
                       std::vector<int>& triangleIndices, std::vector<float>* lines = nullptr,
                       int reserved = 0, std::vector<float>* textures = nullptr) const;

 private:
  double m_linear;
  double m_angular;
  EnDiscreteEpsilonType m_type;
};

}  // namespace ormo
