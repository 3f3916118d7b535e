#pragma once

// The fixed texts of the builder's methods, byte for byte: the name and signature texts that
// the logged methods hand to the parameter-log callbacks, and the messages of their error
// records. Every such text of these methods lives here.
//
// Signature texts follow the host's convention: "<result> *__cdecl <qualified name>(<arguments>)"
// with "class ormo::" or "struct ormo::" before each of our types and no space after a comma.
// The two HelicoidSlope signatures follow the same pattern from the methods' declarations.
//
// Error messages are Chinese texts in the GBK code page, written as escaped byte strings (split
// where a digit or letter follows an escape, so that it does not join the escape).

namespace ormo {

// The two texts of one logged method.
struct ParaLogTexts {
  const char* name;
  const char* signature;
};

// EarthworkSlope with one slope offset per edge (callback 1).
inline constexpr ParaLogTexts kEarthworkSlopePerEdgeTexts{
    "ormo::GArchiBodyBuilder::EarthworkSlope",
    "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope("
    "const class ormo::CCoord3<double> &,class ormo::CPolygon *,double,double *)"};

// EarthworkSlope with one slope offset per edge and the two outputs (callback 1).
inline constexpr ParaLogTexts kEarthworkSlopePerEdgeOutputsTexts{
    "ormo::GArchiBodyBuilder::EarthworkSlope",
    "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope("
    "const class ormo::CCoord3<double> &,class ormo::CPolygon *,double,double *,"
    "class ormo::CPolygon **,class ormo::COffsetCoedgeMap **)"};

// EarthworkSlope with one slope offset (callback 2).
inline constexpr ParaLogTexts kEarthworkSlopeOneSlopeTexts{
    "ormo::GArchiBodyBuilder::EarthworkSlope",
    "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope("
    "const class ormo::CCoord3<double> &,class ormo::CPolygon *,double,double)"};

// EarthworkSlope down to a bottom plane (callback 3).
inline constexpr ParaLogTexts kEarthworkSlopeToPlaneTexts{
    "ormo::GArchiBodyBuilder::EarthworkSlope",
    "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::EarthworkSlope("
    "const class ormo::CCoord3<double> &,class ormo::CPolygon *,class ormo::CPlane &,double,"
    "double *)"};

// HelicoidSlope with seven values (callback 4).
inline constexpr ParaLogTexts kHelicoidSlope7Texts{
    "ormo::GArchiBodyBuilder::HelicoidSlope",
    "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::HelicoidSlope("
    "class ormo::CArc2d *,double,double,double,double,double,double,double)"};

// The logged Ditch (callback 5).
inline constexpr ParaLogTexts kDitchTexts{
    "ormo::GArchiBodyBuilder::Ditch",
    "class ormo::CBody *__cdecl ormo::GArchiBodyBuilder::Ditch(class ormo::CBrepBody *,"
    "const struct ormo::CVec2<double> &,const struct ormo::CVec2<double> &,double,double,double,"
    "double,double,double)"};

// HelicoidSlope with eight values (callback 6).
inline constexpr ParaLogTexts kHelicoidSlope8Texts{
    "ormo::GArchiBodyBuilder::HelicoidSlope",
    "class ormo::CBrepBody *__cdecl ormo::GArchiBodyBuilder::HelicoidSlope("
    "class ormo::CArc2d *,double,double,double,double,double,double,double,double)"};

// Messages of the error records (GBK).

// "拉伸高度不能为0": the extrusion height must not be 0.
inline constexpr const char* kMsgZeroExtrudeHeight =
    "\xc0\xad\xc9\xec\xb8\xdf\xb6\xc8\xb2\xbb\xc4\xdc\xce\xaa" "0";

// "无法产生自交的扫描体": a sweep free of self-intersection cannot be made.
inline constexpr const char* kMsgNoSelfIntersectFreeSweep =
    "\xce\xde\xb7\xa8\xb2\xfa\xc9\xfa\xd7\xd4\xbd\xbb\xb5\xc4\xc9\xa8\xc3\xe8"
    "\xcc\xe5";

// "coedgelist不连续": the coedge list is not connected.
inline constexpr const char* kMsgCoedgeListNotConnected =
    "coedgelist\xb2\xbb\xc1\xac\xd0\xf8";

// "pCurve为nullptr": the curve is null.
inline constexpr const char* kMsgNullCurve = "pCurve\xce\xaanullptr";

}  // namespace ormo
