#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CPolygon;

// Type codes of the surfaces, read through CSurface::Type().
enum EnSurfaceType : int {
  kSurfacePlane = 200,
  kSurfaceCylinder = 201,
  kSurfaceCone = 203,
  kSurfaceTorus = 204,
  kSurfaceHelicoid = 205,
  kSurfaceNurbs = 206,
  kSurfaceRuled = 209,
};

// A parametric surface P(u, v) over a parameter box [StartU, EndU] x [StartV, EndV].
//
// The normal is dP/du x dP/dv, normalised, for every surface. Flip() reverses the normal by
// negating u (the range [a, b] becomes [-b, -a]; the point set is unchanged), so a loop that ran
// counter-clockwise in (u, v) runs clockwise afterwards.
// An extended, trimmed or subdivided copy keeps the parameterisation of the surface it was
// copied from. Planes, cylinders and cones answer GetNearestUV on their unbounded carrier.
// Released with Free() (see CReferenced for the counting rule); Clone() is a deep copy of the
// same type, parameterisation and properties (CGeometry). Constructors never throw:
// degenerate input gives a surface that reports IsDegenerate(); data that is not finite (a
// point, axis or radius that is NaN or infinite, a range end that is NaN) is degenerate input.
class ORMO_KERNEL_API CSurface : public CGeometry {
 public:
  // Sides that ExtendSurface lengthens.
  enum ExtendOption : int {
    kExtendNone = 0,  // a plain copy
    kExtendUStart = 1,
    kExtendUEnd = 2,
    kExtendVStart = 3,
    kExtendVEnd = 4,
    kExtendAll = 5,  // all four sides
  };

  ~CSurface() override;

  virtual int Type() const = 0;
  virtual CSurface* Clone() const = 0;
  virtual bool IsDegenerate() const { return false; }

  // Evaluation
  virtual CVec3<double> GetPoint(double u, double v) const = 0;
  virtual CVec3<double> GetDerU(double u, double v) const = 0;
  virtual CVec3<double> GetDerV(double u, double v) const = 0;
  // Unit normal dP/du x dP/dv; zero at a singular point.
  virtual CVec3<double> GetNormal(double u, double v) const;
  CVec3<double> GetPoint(const CVec2<double>& uv) const { return GetPoint(uv.x, uv.y); }
  // The point and both first derivatives at once: the same values as the three calls above,
  // for the callers that need all three (a surface that shares the work answers faster).
  virtual void Evaluate(double u, double v, CVec3<double>& point, CVec3<double>& derU,
                        CVec3<double>& derV) const;

  // Point inversion in our parameters: the (u, v) of the surface point nearest to p (planes,
  // cylinders and cones on their unbounded carrier, the others within the parameter box).
  // False, with u and v unchanged, for a non-finite point or a degenerate surface; tol is the
  // accuracy wanted (the answers are exact or refined to rounding).
  virtual bool CanGetNearestUV() const { return true; }
  virtual bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const = 0;
  CVec2<double> GetNearestUV(const CVec3<double>& p, double tol) const;

  // Parameter box. Virtual so that a surface swept from a 2-D curve follows the range of its
  // directrix when a caller edits that curve in place (a cylinder's u is its directrix's range).
  virtual CInterval<double> GetRangeU() const { return m_rangeU; }
  virtual CInterval<double> GetRangeV() const { return m_rangeV; }
  // (U start, V start) to (U end, V end).
  CBox2<double> GetRangeUV() const;
  double StartU() const { return GetRangeU().low; }
  double EndU() const { return GetRangeU().high; }
  double StartV() const { return GetRangeV().low; }
  double EndV() const { return GetRangeV().high; }
  virtual void SetRangeU(const CInterval<double>& r) { m_rangeU = r; }
  virtual void SetRangeV(const CInterval<double>& r) { m_rangeV = r; }
  void SetRangeU(double u0, double u1) { SetRangeU(CInterval<double>(u0, u1)); }
  void SetRangeV(double v0, double v1) { SetRangeV(CInterval<double>(v0, v1)); }
  // A direction that closes on itself (a full turn): ExtendSurface leaves it alone.
  virtual bool IsClosedU() const { return false; }
  virtual bool IsClosedV() const { return false; }

  // The 3-D box of the bounded surface.
  virtual CBox3<double> Box() const;

  // Editing, in place
  virtual void Flip() = 0;
  virtual void Translate(const CVec3<double>& v) = 0;
  // A reflection keeps the parameters and reverses the normal.
  virtual bool Transform(const CMatrix4<double>& m) = 0;
  // Cuts the range at value: keepLow true keeps [start, value], false [value, end]. A value
  // beyond the kept end moves that end out (the range grows); one that would empty the range
  // changes nothing.
  virtual void SubdivideU(double value, bool keepLow);
  virtual void SubdivideV(double value, bool keepLow);

  // A new surface extended by length (in parameter units: lengths for planes, cylinders and
  // cones) on the sides of the ExtendOption, keeping the parameterisation (a point keeps its
  // (u, v)). A direction that spans a full turn is left alone; a cone does not grow past its
  // apex; a swept surface lengthens its directrix with the directrix's own Extend (an arc
  // stops at the full circle); a huge length (1e100) is stored as given. Null for an unknown
  // option or a NaN length.
  virtual CSurface* ExtendSurface(int option, double length) const;
  // The parallel surface at distance d along the normal; null for types without one.
  virtual CSurface* Offset(double d) const;

  // The parameter rectangle as one counter-clockwise loop of four lines: coedge 0 at v min
  // running +u, 1 at u max, 2 at v max running -u, 3 at u min. New polygon.
  CPolygon* GetParamBox() const;

 protected:
  CSurface() = default;
  CSurface(const CSurface&) = default;
  CSurface(const CInterval<double>& u, const CInterval<double>& v) : m_rangeU(u), m_rangeV(v) {}

  CInterval<double> m_rangeU;
  CInterval<double> m_rangeV;
};

// Free form of CSurface::GetParamBox.
ORMO_KERNEL_API CPolygon* GetParamBox(const CSurface* surface);

}  // namespace ormo
