// The Boolean steps that join the attached parts to the solid: the union of a base body with
// the parts one after another, and the part of each piece that lies in front of the attach face
// (cut by a one-face shell on the attach face's plane, facing out of the solid).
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
    // A union that gives nothing hands the null on: the next union's copy of its part goes on.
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

CBrepBody* GAttachmentBuilder::CreateAttachFaceShell() {
  const CSurface* surface = m_attachFace ? m_attachFace->Surface() : nullptr;
  if (!surface) return nullptr;
  CSurface* extended = surface->ExtendSurface(CSurface::kExtendAll, 10.0);
  CPolygon* box = extended ? GetParamBox(extended) : nullptr;
  ScopeGuard release([&] {
    ReleaseObject(extended);
    ReleaseObject(box);
  });
  if (!box) return nullptr;
  CBrepBody* shell = nullptr;
  GBodyBuilder(true, true).CreateShell(shell, extended, box, m_attachFace->GetSameDir(), false);
  return shell;
}

bool GAttachmentBuilder::GenAttachmentPartAboveAttachFace(std::vector<CBrepBody*>& pieces,
                                                          std::vector<CBrepBody*>& parts) {
  if (pieces.empty()) return false;
  CBrepBody* shell = CreateAttachFaceShell();
  // Without the shell no piece can be cut: that is no part at all, not a list of empty ones.
  if (!shell) return false;
  ScopeGuard releaseShell([&] { shell->Free(); });
  for (CBrepBody* piece : pieces) {
    if (!piece) continue;
    CBooleanOperate op(true, true, true, true);
    CBrepBody* out = nullptr;
    op.GetBodyOutsideShell(shell, piece, &out);
    if (out)
      m_topotrackInputs.additionalBodyTracks.push_back(
          CNamingTopologySupport::GetTopolTrackStruBooleanOperate(op, out));
    parts.push_back(out);
  }
  return !parts.empty();
}

}  // namespace ormo
