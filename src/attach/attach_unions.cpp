// The Boolean steps that join the attached parts to the solid: the union of a base body with
// the parts one after another, and the part of each piece that lies in front of the attach face
// (cut by a one-face shell on the attach face's plane, facing out of the solid).
#include <algorithm>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/surface.h"

namespace ormo {

CBrepBody* GAttachmentBuilder::UniteOutsideBodyAndRealAttachs(CBrepBody* base,
                                                              std::vector<CBrepBody*>& parts) {
  if (!base) return nullptr;
  if (parts.empty()) {
    base->Free();
    return nullptr;
  }
  CBooleanOperate op(true, true, true, true);
  CBrepBody* acc = base;
  ScopeGuard releaseAcc([&] { ReleaseObject(acc); });
  for (CBrepBody* part : parts) {
    // A union that gives nothing hands on a null, and the next union then gives a copy of its
    // part (the kernel's rule for a null operand).
    CBrepBody* next = op.Unite(acc, part, 0);
    // One track per union, a missing one included, so that the step of a walk stays the index
    // of its part.
    m_topotrackInputs.uniteTracks.push_back(
        next ? CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, next) : nullptr);
    ReleaseObject(acc);
    acc = next;
  }
  CBrepBody* out = acc;
  acc = nullptr;
  return out;
}

CBrepBody* GAttachmentBuilder::CreateAttachFaceShell(const CBox3<double>& cover) {
  const CSurface* surface = m_attachFace ? m_attachFace->Surface() : nullptr;
  if (!surface) return nullptr;
  CSurface* extended = surface->ExtendSurface(CSurface::kExtendAll, 10.0);
  CPolygon* box = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(extended);
    ReleaseObject(box);
  });
  if (!extended) return nullptr;
  // A plane bounded far away (planes often carry ranges of 1e100) gives a face no Boolean can
  // cut with: the shell keeps to the footprint of what it is to cut, 10 mm beyond it, which
  // changes no cut.
  if (!cover.IsEmpty()) {
    CBox2<double> footprint;
    for (int k = 0; k < 8; ++k) {
      const CVec3<double> corner{(k & 1) ? cover.max.x : cover.min.x,
                                 (k & 2) ? cover.max.y : cover.min.y,
                                 (k & 4) ? cover.max.z : cover.min.z};
      footprint.Add(extended->GetNearestUV(corner, 1e-9));
    }
    footprint.Enlarge(10.0);
    extended->SetRangeU(std::max(extended->StartU(), footprint.min.x),
                        std::min(extended->EndU(), footprint.max.x));
    extended->SetRangeV(std::max(extended->StartV(), footprint.min.y),
                        std::min(extended->EndV(), footprint.max.y));
  }
  box = GetParamBox(extended);
  if (!box) return nullptr;
  CBrepBody* shell = nullptr;
  GBodyBuilder(true, true).CreateShell(shell, extended, box, m_attachFace->GetSameDir(), false);
  return shell;
}

bool GAttachmentBuilder::GenAttachmentPartAboveAttachFace(std::vector<CBrepBody*>& pieces,
                                                          std::vector<CBrepBody*>& parts) {
  if (pieces.empty()) return false;
  CBox3<double> cover;
  for (const CBrepBody* piece : pieces)
    if (piece) cover.Add(piece->Box());
  CBrepBody* shell = CreateAttachFaceShell(cover);
  // Without the shell no piece can be cut: that is no part at all, not a list of empty ones.
  if (!shell) return false;
  ScopeGuard releaseShell([&] { shell->Free(); });
  for (CBrepBody* piece : pieces) {
    if (!piece) continue;
    CBooleanOperate op(true, true, true, true);
    CBrepBody* out = nullptr;
    op.GetBodyOutsideShell(shell, piece, &out);
    // One track per part, none (null) for an empty part, so that the step of a walk through
    // the unions of the parts names its part's track.
    m_topotrackInputs.additionalBodyTracks.push_back(
        out ? CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, out) : nullptr);
    parts.push_back(out);
  }
  return !parts.empty();
}

}  // namespace ormo
