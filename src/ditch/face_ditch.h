#pragma once

// The ditch built face by face (face_ditch.cpp): the trench under each ground face on its own,
// the pieces united. A planar face is moved depth along its downward normal into a slab, which is
// trimmed to the ditch's cross-section where the face reaches beyond the bottom strip; a curved
// face goes through the offset-shell ditch, the extrusion ditch and a plain vertical sweep in
// turn. The model of the strip and the section records is in ditch_internal.h.

#include <functional>

#include "ditch/ditch_internal.h"

namespace ormo {

// The builders a face piece calls; the tests replace them to make one of them fail or answer
// with a chosen body. Each returns a new body owned by the caller, or null.
struct FaceDitchBuilders {
  // The offset-shell ditch of a curved face's one-face shell (CreateDitchByOffset).
  std::function<CBody*(CBrepBody* faceShell)> offsetShellDitch;
  // The slab of planar face faceIndex of piece (CreateOffsetBodyByFace).
  std::function<CBody*(CBrepBody* piece, int faceIndex)> faceSlab;
};

// What every face piece of one CreateDitchByEachFace call shares: the ditch's values, the axis
// plane (NewAxisPlane over the ground's box), the call's Boolean operator and the builders.
class FaceDitchContext {
 public:
  // The values of the ditch over the ground (its box gives the axis plane).
  explicit FaceDitchContext(const DitchValues& values);
  ~FaceDitchContext();
  FaceDitchContext(const FaceDitchContext&) = delete;
  FaceDitchContext& operator=(const FaceDitchContext&) = delete;

  const DitchValues values;
  CBooleanOperate op{true, true, true, true};
  FaceDitchBuilders builders;  // CreateDitchByOffset and CreateOffsetBodyByFace on local builders

  const CPlane& AxisPlane() const { return *m_axis; }

 private:
  CPlane* m_axis = nullptr;
};

// The union of the face pieces of every face of piece, in face order: pieces that are null,
// empty or not valid (0x101F) are left out, and so is a piece the union cannot join. Null when
// no face gives a piece.
CBody* UniteFacePieces(FaceDitchContext& context, CBrepBody* piece);

// The ditch piece under face faceIndex of piece alone, or null (no shell of the face, a planar
// face within g_AngleEpsilon of vertical, a planar face leaving the bottom strip whose plane does
// not cross the axis plane, or every builder of a curved face failing).
CBody* BuildFaceDitchPiece(FaceDitchContext& context, CBrepBody* piece, int faceIndex);

// Whether some edge of the face shell has a point farther than half the bottom width from the
// ditch axis in plan.
bool FaceLeavesBottomStrip(const FaceDitchContext& context, const CBrepBody& faceShell);

// The section at point with the frame (point; X, Y, Z): corners (wt/2, 0), (-wt/2, 0),
// (-wb/2, -h), (wb/2, -h) in (X, Y), the trapezoid with its top edge on the face and its bottom
// edge h below it along Y. X and Y are unit and orthogonal.
DitchSectionRecord MakeFaceSectionRecord(const CVec3<double>& X, const CVec3<double>& Y,
                                         const CVec3<double>& Z, const CVec3<double>& point,
                                         double topWidth, double bottomWidth, double depth);

}  // namespace ormo
