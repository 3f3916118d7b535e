#pragma once

// The engine behind an EarthworkSlopeContext, and the steps tests put into it.
#include <functional>
#include <utility>

#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"

namespace ormo {

struct EarthworkSlopeContextTestAccess {
  static SlopeEngine& Engine(EarthworkSlopeContext& context) { return *context.m_engine; }
};

struct SlopeEngineTestAccess {
  using BodyStep = std::function<CBrepBody*(SlopeEngine&)>;
  using StepOffset = CPolygon* (*)(CPolygon*, const std::vector<double>&,
                                   std::vector<COffsetInterval*>&, double);

  // Replaces the body step of the band engine (frusta or band assembly), which runs once the
  // polygon is prepared and offset.
  static void SetBodyStep(SlopeEngine& engine, BodyStep step) {
    engine.m_bodyStepForTests = std::move(step);
  }
  // Replaces the kernel's stepped offset.
  static void SetStepOffset(SlopeEngine& engine, StepOffset offset) {
    engine.m_stepOffset = offset;
  }
};

}  // namespace ormo
