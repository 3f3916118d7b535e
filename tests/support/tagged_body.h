#pragma once

// A body returned by a GArchiBodyBuilder method, released with its face-role tags at the end
// of the scope.
#include "ormo/archi_builder.h"

namespace ormo::test {

struct TaggedBody {
  GArchiBodyBuilder& builder;
  CBody* body;
  TaggedBody(const TaggedBody&) = delete;
  TaggedBody& operator=(const TaggedBody&) = delete;
  ~TaggedBody() {
    if (!body) return;
    builder.EraseFaceTags(body);
    body->Free();
  }
};

}  // namespace ormo::test
