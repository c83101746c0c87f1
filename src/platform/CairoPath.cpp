/*
 * Moves path geometry, stroke settings and matrices between the platform's own types and cairo's.
 * Elements go out by replaying them as cairo calls and come back by walking cairo's flat data
 * array. A standalone cairo path is made by replaying onto a throwaway context and copying its
 * path, so appendToCairo holds the one mapping from elements to cairo calls. Null contexts and
 * matrices are tolerated throughout.
 */
#include "platform/CairoPath.h"

#include <cairo.h>

namespace platform {

void appendToCairo(cairo_t* cr, const BezierPath& path)
{
    if (!cr)
        return;
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::LineTo:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::CurveTo:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            break;
        case PathElementType::ClosePath:
            cairo_close_path(cr);
            break;
        }
    }
}

BezierPath fromCairoPath(const cairo_path_t* path)
{
    BezierPath out;
    if (!path || path->status != CAIRO_STATUS_SUCCESS || !path->data)
        return out;
    // A header entry and its points share one array, and the header's length counts itself: a
    // curve is a header plus three points, so length 4.
    for (int i = 0; i < path->num_data;) {
        const cairo_path_data_t* d = &path->data[i];
        const int len = d->header.length;
        // A length of zero would loop forever and one past the end would read beyond the array;
        // either ends the walk and keeps what was read so far.
        if (len <= 0 || i + len > path->num_data)
            break;
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            if (len >= 2)
                out.moveToPoint({d[1].point.x, d[1].point.y});
            break;
        case CAIRO_PATH_LINE_TO:
            if (len >= 2)
                out.lineToPoint({d[1].point.x, d[1].point.y});
            break;
        // cairo stores both control points before the end point, while curveToPoint takes the end
        // point first, hence d[3], d[1], d[2].
        case CAIRO_PATH_CURVE_TO:
            if (len >= 4)
                out.curveToPoint({d[3].point.x, d[3].point.y}, {d[1].point.x, d[1].point.y},
                                 {d[2].point.x, d[2].point.y});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            out.closePath();
            break;
        }
        i += len;
    }
    return out;
}

cairo_path_t* toCairoPath(const BezierPath& path)
{
    if (path.isEmpty())
        return nullptr;
    // cairo builds paths only on a context; a one-pixel surface carries it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    // If cairo cannot make the surface or context, the calls below do nothing harmful and the
    // copied path carries an error status, which fromCairoPath reads as an empty path.
    cairo_t* cr = cairo_create(surface);
    appendToCairo(cr, path);
    // The copy is independent of the context, so both temporaries can go before it is returned.
    cairo_path_t* result = cairo_copy_path(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return result;
}

void applyStrokeSettingsToCairo(cairo_t* cr, const BezierPath& path)
{
    if (!cr)
        return;
    cairo_set_line_width(cr, path.lineWidth());
    switch (path.lineCapStyle()) {
    case LineCapStyle::Butt:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    case LineCapStyle::Round:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        break;
    case LineCapStyle::Square:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        break;
    }
    switch (path.lineJoinStyle()) {
    case LineJoinStyle::Miter:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        break;
    case LineJoinStyle::Round:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        break;
    case LineJoinStyle::Bevel:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        break;
    }
    cairo_set_miter_limit(cr, path.miterLimit());
    cairo_set_fill_rule(cr, path.windingRule() == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                       : CAIRO_FILL_RULE_WINDING);
    // cairo refuses (and errors the context on) an all-zero or negative dash.
    if (path.hasUsableLineDash()) {
        const std::vector<double>& dash = path.lineDashPattern();
        cairo_set_dash(cr, dash.data(), int(dash.size()), path.lineDashPhase());
    } else {
        // Dashes persist on a context, so an earlier pattern has to be cleared to get a solid
        // line.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void toCairoMatrix(const AffineTransform& t, cairo_matrix_t* m)
{
    if (m)
        cairo_matrix_init(m, t.a, t.b, t.c, t.d, t.tx, t.ty);
}

AffineTransform fromCairoMatrix(const cairo_matrix_t* m)
{
    return m ? AffineTransform(m->xx, m->yx, m->xy, m->yy, m->x0, m->y0) : AffineTransform();
}

} // namespace platform
