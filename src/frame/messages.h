#pragma once

// The fixed texts of the builder's methods, byte for byte: the name and signature texts that
// the logged methods hand to the parameter-log callbacks, and the messages of their error
// records. Every such text of these methods lives here.
//
// Signature texts follow the host's convention: "<result> *__cdecl <qualified name>(<arguments>)"
// with "class ormo::" or "struct ormo::" before each of our types and no space after a comma.
// The two HelicoidSlope signatures follow the same pattern from the methods' declarations.
//
// Error messages are Chinese texts in the GBK code page, written as escaped byte strings.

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

}  // namespace ormo
