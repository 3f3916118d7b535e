/*
 * Turns a body into float vertex and normal arrays with triangle indices, leaving the
 * triangulation to occt::MeshBody. The parameter object holds the deflections, which are checked
 * at each call rather than on construction.
 */
#include "ormo/kernel/mesh.h"

#include <cmath>

#include "occt/occt_construct.h"
#include "ormo/kernel/brep.h"

namespace ormo {

CMeshParameter::CMeshParameter(double linearDeflection, double angularDeflection,
                               EnDiscreteEpsilonType type)
    : m_linear(linearDeflection), m_angular(angularDeflection), m_type(type) {}

bool CMeshParameter::GetMeshAndLines(const CBody* body, std::vector<float>& vertices,
                                     std::vector<float>& normals, std::vector<int>& triangleIndices,
                                     std::vector<float>* lines, int,
                                     std::vector<float>* textures) const {
  // Cleared before any check, so a rejected call does not leave an earlier mesh behind.
  vertices.clear();
  normals.clear();
  triangleIndices.clear();
  if (lines) lines->clear();
  if (textures) textures->clear();
  // The negated comparisons also catch NaN, and isfinite catches infinity.
  if (!body || body->IsEmpty() || !(m_linear > 0) || !(m_angular > 0) || !std::isfinite(m_linear) ||
      !std::isfinite(m_angular))
    return false;
  double linear = m_linear;
  if (m_type == kDiscreteRelative) {
    // A relative deflection is a fraction of the box diagonal: 0.01 on a diagonal of 200 becomes
    // 2.
    linear *= body->Box().Diagonal();
    if (!(linear > 0)) return false;
  }
  // The mesher delivers doubles, narrowed to float only once it has succeeded.
  std::vector<double> v, n;
  if (!occt::MeshBody(*body, linear, m_angular, false, v, n, triangleIndices)) return false;
  vertices.assign(v.begin(), v.end());
  normals.assign(n.begin(), n.end());
  return true;
}

}  // namespace ormo
