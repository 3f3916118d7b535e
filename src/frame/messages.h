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

// Error messages of the column, window and beam methods.

// "输入参数无法构造柱体": the input cannot make a column.
inline constexpr const char* kMsgColumnCannotBuild =
    "\xca\xe4\xc8\xeb\xb2\xce\xca\xfd\xce\xde\xb7\xa8\xb9\xb9\xd4\xec\xd6\xf9\xcc\xe5";
// "输入参数无效": invalid input.
inline constexpr const char* kMsgInvalidInput = "\xca\xe4\xc8\xeb\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// "圆弧墙曲线等距错误": the offset of the arc wall's curve failed.
inline constexpr const char* kMsgArcWallOffsetFailed =
    "\xd4\xb2\xbb\xa1\xc7\xbd\xc7\xfa\xcf\xdf\xb5\xc8\xbe\xe0\xb4\xed\xce\xf3";
// "墙面侧面退化，造型失败": a wall face degenerates, the construction failed.
inline constexpr const char* kMsgWallFaceDegenerate =
    "\xc7\xbd\xc3\xe6\xb2\xe0\xc3\xe6\xcd\xcb\xbb\xaf\xa3\xac\xd4\xec\xd0\xcd\xca\xa7"
    "\xb0\xdc";
// "局部存在自交，造型失败!": a local self-intersection, the construction failed.
inline constexpr const char* kMsgLocalSelfIntersection =
    "\xbe\xd6\xb2\xbf\xb4\xe6\xd4\xda\xd7\xd4\xbd\xbb\xa3\xac\xd4\xec\xd0\xcd\xca\xa7"
    "\xb0\xdc!";
// "三维扫描体局部存在变形，造型失败!": the swept solid deforms locally, the construction failed.
inline constexpr const char* kMsgSweepDeformed =
    "\xc8\xfd\xce\xac\xc9\xa8\xc3\xe8\xcc\xe5\xbe\xd6\xb2\xbf\xb4\xe6\xd4\xda\xb1\xe4"
    "\xd0\xce\xa3\xac\xd4\xec\xd0\xcd\xca\xa7\xb0\xdc!";

// Error messages of the walls and wall shells.

// "拉伸高度不能为0": the extrusion height must not be 0.
inline constexpr const char* kMsgZeroExtrudeHeight =
    "\xc0\xad\xc9\xec\xb8\xdf\xb6\xc8\xb2\xbb\xc4\xdc\xce\xaa"
    "0";

// "无法产生自交的扫描体": a sweep free of self-intersection cannot be made.
inline constexpr const char* kMsgNoSelfIntersectFreeSweep =
    "\xce\xde\xb7\xa8\xb2\xfa\xc9\xfa\xd7\xd4\xbd\xbb\xb5\xc4\xc9\xa8\xc3\xe8"
    "\xcc\xe5";

// Error messages of the helicoid slopes.

// "输入参数无法构造放坡螺旋体": the input cannot make a helicoid slope.
inline constexpr const char* kMsgHelicoidSlopeCannotBuild =
    "\xca\xe4\xc8\xeb\xb2\xce\xca\xfd\xce\xde\xb7\xa8\xb9\xb9\xd4\xec\xb7\xc5\xc6\xc2"
    "\xc2\xdd\xd0\xfd\xcc\xe5";
// "无法构造螺旋放坡体": the helicoid slope cannot be made.
inline constexpr const char* kMsgHelicoidSlopeRadius =
    "\xce\xde\xb7\xa8\xb9\xb9\xd4\xec\xc2\xdd\xd0\xfd\xb7\xc5\xc6\xc2\xcc\xe5";

// "coedgelist不连续": the coedge list is not connected.
inline constexpr const char* kMsgCoedgeListNotConnected = "coedgelist\xb2\xbb\xc1\xac\xd0\xf8";

// "pCurve为nullptr": the curve is null.
inline constexpr const char* kMsgNullCurve = "pCurve\xce\xaanullptr";

}  // namespace ormo
