#pragma once
// Bridges between BezierPath / AffineTransform and cairo. Kept apart from
// BezierPath.h so that only code which talks to cairo sees cairo types.

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

typedef struct _cairo cairo_t;
typedef struct cairo_path cairo_path_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace platform {

// Appends the path's elements to the cairo context's current path (the
// context's transform applies as usual). Settings are not transferred.
void appendToCairo(cairo_t* cr, const BezierPath& path);
// A path with the elements of a cairo path (cairo's close-path is followed by
// its own move-to, which is kept). Null or failed paths give an empty path.
BezierPath fromCairoPath(const cairo_path_t* path);
// A new cairo path with the path's elements, owned by the caller, who frees it
// with cairo_path_destroy. None for a path without elements.
cairo_path_t* toCairoPath(const BezierPath& path);
// Width, cap, join, miter limit, fill rule and dash of the path set on cr.
void applyStrokeSettingsToCairo(cairo_t* cr, const BezierPath& path);

// cairo's matrix holds the same six numbers: xx = a, yx = b, xy = c, yy = d.
void toCairoMatrix(const AffineTransform& t, cairo_matrix_t* matrix);
AffineTransform fromCairoMatrix(const cairo_matrix_t* matrix);

} // namespace platform
