/*
 * Static forwarders through which test code reaches operations of a builder that it passes in.
 * Arguments go on in the order received and results come back untouched; nothing is checked here,
 * so the preconditions of the wrapped operation rest with the caller. The three edge-record
 * helpers differ a little: they turn a setter that fills a reference into a function returning the
 * record by value, and they fix its last argument at 0.
 */
#pragma once

// The private operations of GArchiBodyBuilder that the tests call directly.
#include "ormo/archi_builder.h"

namespace ormo {

// Private members are open to this struct only through friendship, so its name and namespace must
// match the friend declaration in the builder.
struct GArchiBodyBuilderTestAccess {
  static CBody* DitchMultiple(GArchiBodyBuilder& builder, CBrepBody* ground,
                              const CVec2<double>& start, const CVec2<double>& end, double depth,
                              double topWidth, double bottomWidth) {
    return builder.DitchMultiple(ground, start, end, depth, topWidth, bottomWidth);
  }
  // Results come back through the plane, low and high references.
  static void CalcBottomPolygonElev(GArchiBodyBuilder& builder, const CCoord3<double>& frame,
                                    CPolygon* polygon, CPlane& plane, double& low, double& high) {
    builder.CalcBottomPolygonElev(frame, polygon, plane, low, high);
  }
  static CEdge::EdgeStru BelEdgeStru(GArchiBodyBuilder& builder, int a, int b, int c) {
    CEdge::EdgeStru record;
    builder.SetBelEdgeStru(record, a, b, c, 0);
    return record;
  }
  static CEdge::EdgeStru ColEdgeStru(GArchiBodyBuilder& builder, int a, int b, int c) {
    CEdge::EdgeStru record;
    builder.SetColEdgeStru(record, a, b, c, 0);
    return record;
  }
  static CNurbsCurve3d* LiftPlanarCurveByHeight(GArchiBodyBuilder& builder, CNurbsCurve2d* curve,
                                                double h0, double h1) {
    return builder.LiftPlanarCurveByHeight(curve, h0, h1);
  }
  static CNurbsCurve2d* MakeVariableOffsetPlanarCurve(GArchiBodyBuilder& builder, CCurve2d* base,
                                                      CCurve2d* offset, double h0, double h1,
                                                      double lean, double refHeight) {
    return builder.MakeVariableOffsetPlanarCurve(base, offset, h0, h1, lean, refHeight);
  }
  static CNurbsSurface* CreateRuledSurface(GArchiBodyBuilder& builder, CNurbsCurve3d* a,
                                           CNurbsCurve3d* b) {
    return builder.CreateRuledSurface(a, b);
  }
  static CEdge::EdgeStru RowEdgeStru(GArchiBodyBuilder& builder, int a, int b, int c) {
    CEdge::EdgeStru record;
    builder.SetRowEdgeStru(record, a, b, c, 0);
    return record;
  }
};

}  // namespace ormo
