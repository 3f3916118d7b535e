#pragma once

// Knot vectors in Open CASCADE's form: distinct values and their multiplicities.
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <vector>

namespace ormo::occt {

struct OccKnots {
  TColStd_Array1OfReal values;
  TColStd_Array1OfInteger mults;

  // From a full knot vector (each value repeated by its multiplicity).
  explicit OccKnots(const std::vector<double>& full);
};

}  // namespace ormo::occt
