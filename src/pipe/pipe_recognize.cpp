// CPipeBodyRecognize: the registry of fitting descriptions and the bodies built from them.
#include <cmath>
#include <memory>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/pipe.h"

namespace ormo {

namespace {

// A segment the comparison can read: a section with a non-empty loop 0, a path that is not
// degenerate and lies in the modeling range, finite values.
bool IsComparableSegment(const CPipeConstructParam* s) {
  if (!s || !s->m_pSection || !s->m_pPath) return false;
  const CLoop* loop = s->m_pSection->GetLoop(0);
  if (!loop || loop->CoedgeCount() == 0) return false;
  if (s->m_pPath->IsDegenerate() || !IsModelBox(s->m_pPath->Box())) return false;
  return IsModelPoint(s->m_anchor) && IsFinite(s->m_refDir) && IsModelLength(s->m_shrinkDis) &&
         std::isfinite(s->m_lengthFactor);
}

bool IsComparableDescription(const CPipeBodyRecognize::Description& params) {
  if (params.empty()) return false;
  for (const CPipeConstructParam* s : params)
    if (!IsComparableSegment(s)) return false;
  return true;
}

// Largest |r_i . r_j - delta_ij| over the rows of the upper 3x3.
double OrthogonalityDefect(const CMatrix4<double>& m) {
  double defect = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double dot = m(i, 0) * m(j, 0) + m(i, 1) * m(j, 1) + m(i, 2) * m(j, 2);
      defect = std::fmax(defect, std::fabs(dot - (i == j ? 1.0 : 0.0)));
    }
  return defect;
}

// The nearest orthogonal matrix to the upper 3x3 (its polar factor, which keeps the sign of
// the determinant), by Newton's iteration Q := (Q + Q^-T) / 2. From a matrix within 1e-6 of
// orthogonal it converges quadratically: three steps reach rounding.
void Orthonormalise(CMatrix4<double>& m) {
  CMatrix3<double> q;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q(i, j) = m(i, j);
  for (int step = 0; step < 5; ++step) {
    CMatrix3<double> inverse = q;
    CMatrix3Inverse(inverse);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q(i, j) = 0.5 * (q(i, j) + inverse(j, i));
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = q(i, j);
}

constexpr double kNearlyOrthogonal = 1e-6;

}  // namespace

CPipeBodyRecognize::CPipeBodyRecognize() = default;

CPipeBodyRecognize::~CPipeBodyRecognize() { ClearData(); }

void CPipeBodyRecognize::ClearPipeParam(Description& params) {
  for (CPipeConstructParam*& s : params) {
    delete s;
    s = nullptr;
  }
  params.clear();
}

CPipeBodyRecognize::Description CPipeBodyRecognize::Copy(const Description& params) {
  Description copy;
  copy.reserve(params.size());
  // The clones made so far are released when a later one throws.
  ScopeGuard releaseCopy([&] { ClearPipeParam(copy); });
  for (const CPipeConstructParam* s : params) copy.push_back(s ? s->Clone() : nullptr);
  releaseCopy.Dismiss();
  return copy;
}

bool CPipeBodyRecognize::AddData(int id, const Description& params) {
  if (m_paramMap.count(id) || !IsComparableDescription(params)) return false;
  Description copy = Copy(params);
  ScopeGuard releaseCopy([&] { ClearPipeParam(copy); });
  m_paramMap.emplace(id, std::move(copy));
  releaseCopy.Dismiss();
  return true;
}

int CPipeBodyRecognize::GetSamePipeBody(int id, const Description& params, CMatrix4<double>& matrix,
                                        bool& found) {
  found = false;
  if (m_paramMap.count(id) || !IsComparableDescription(params)) return -1;
  for (const auto& [storedId, stored] : m_paramMap) {
    CMatrix4<double> motion;
    if (IsSame(motion, stored, params)) {
      matrix = motion;
      found = true;
      return storedId;
    }
  }
  AddData(id, params);
  return id;
}

CBody* CPipeBodyRecognize::GetBody(int id, int transitionType) {
  const auto it = m_paramMap.find(id);
  if (it == m_paramMap.end() || it->second.size() > GPipeBodyBuilder::kMaxHeads) return nullptr;
  GPipeBodyBuilder builder;
  for (const CPipeConstructParam* s : it->second)
    builder.AddFlowSegment(s->m_pSection, s->m_anchor, s->m_pPath, s->m_refDir, s->m_connectType,
                           s->m_shrinkDis, s->m_lengthFactor, s->m_scaleBySize);
  return builder.CreatFlowFitting(transitionType, false);
}

CBody* CPipeBodyRecognize::GetBody(int id, CMatrix4<double> matrix, int transitionType) {
  if (!m_paramMap.count(id)) return nullptr;
  // A motion found within the matching tolerances is orthogonal only to about 1e-6, which the
  // kernel's Transform refuses; its polar factor moves the body the same within tolerance.
  if (OrthogonalityDefect(matrix) <= kNearlyOrthogonal) Orthonormalise(matrix);
  CBody* body = GetBody(id, transitionType);
  if (!body) return nullptr;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  // A motion that takes the body out of the modeling range gives no body either.
  if (!body->Transform(matrix) || !IsModelBox(body->Box())) return nullptr;
  releaseBody.Dismiss();
  return body;
}

std::vector<int> CPipeBodyRecognize::GetIdVec() const {
  std::vector<int> ids;
  ids.reserve(m_paramMap.size());
  for (const auto& entry : m_paramMap) ids.push_back(entry.first);
  return ids;
}

void CPipeBodyRecognize::GetPipeConstructParam(int id, Description& out) {
  const auto it = m_paramMap.find(id);
  if (it != m_paramMap.end()) out = it->second;
}

size_t CPipeBodyRecognize::GetPipeConstructParamCount() const { return m_paramMap.size(); }

void CPipeBodyRecognize::ClearData() {
  for (auto& entry : m_paramMap) ClearPipeParam(entry.second);
  m_paramMap.clear();
}

bool CPipeBodyRecognize::ClearData(int id) {
  const auto it = m_paramMap.find(id);
  if (it == m_paramMap.end()) return false;
  ClearPipeParam(it->second);
  m_paramMap.erase(it);
  return true;
}

}  // namespace ormo
