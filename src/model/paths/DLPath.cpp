// The path model: construction, archive, contours and points, selection
// validation and the whole-path geometry.

#include "model/paths/DLPath.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/paths/DLBezierPathPointData.h"
#include "platform/AffineTransform.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

DL_DEFINE_CLASS(DLPath)

using platform::BezierPath;
using platform::Point;
using platform::Value;
using platform::ValueArray;

void registerPathClasses()
{
    DLPath::staticClassInfo();
    DLPathPointObject::staticClassInfo();
    DLBezierPathPointData::staticClassInfo();
    platform::BezierPathObject::staticClassInfo();
}

// ---- construction ------------------------------------------------------------------------

std::shared_ptr<DLPath> DLPath::pathStartingInPoint(Point p, Point exitingControlPoint)
{
    auto path = DLPath::path();
    const qint64 identifier = path->nextAvailablePathPointIdentifier();
    path->addNewContour().push_back(DLPathPoint(identifier, p, exitingControlPoint, DLPointNegate(exitingControlPoint)));
    // The selection comes last because setSelectedPathPoints() checks each record against the
    // contours and points already present.
    path->setSelectedPathPoints({DLSelectedPathPoint{0, 0, DLControlPointTypeCentral}});
    return path;
}

std::shared_ptr<DLPath> DLPath::pathFromBezierPath(const BezierPath& bezierPath)
{
    auto path = DLPath::path();
    // Points into the path's contour vector, which may move its elements when a contour is added.
    // It stays valid because a move element is the only place that adds one, and it is set anew
    // there.
    DLPathContour* current = nullptr;
    const auto& elements = bezierPath.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const platform::PathElement& element = elements[i];
        switch (element.type) {
        case platform::PathElementType::MoveTo: {
            current = &path->addNewContour();
            // Room for every point up to the next move: no regrowth per point.
            size_t next = i + 1;
            while (next < elements.size() && elements[next].type != platform::PathElementType::MoveTo)
                ++next;
            // Close elements are counted too, so this is an upper bound on the points.
            current->reserve(next - i);
            current->push_back(DLPathPoint(path->nextAvailablePathPointIdentifier(), element.points[0], {}, {}));
            break;
        }
        case platform::PathElementType::LineTo: {
            // Before the first move there is no contour to add to; the
            // identifier is used up all the same.
            const qint64 identifier = path->nextAvailablePathPointIdentifier();
            if (current)
                current->push_back(DLPathPoint(identifier, element.points[0], {}, {}));
            break;
        }
        // A curve's first control point belongs to the previous point and its second to the new
        // one, both turned into offsets. Example: from (0, 0) with controls (1, 2) and (8, 3) to
        // (10, 0), the previous point exits by (1, 2) and the new one enters by (-2, 3).
        case platform::PathElementType::CurveTo: {
            const Point end = element.points[2];
            // The identifier is drawn before the check below, so a dropped curve uses one up as
            // well.
            const DLPathPoint point(path->nextAvailablePathPointIdentifier(), end,
                                    DLPointAdd(element.points[1], DLPointNegate(end)), {});
            if (!current || current->empty()) {
                platform::softAssertionFailed(QStringLiteral("previousPathPoint must not be nil"));
                break;
            }
            // This reference must be finished with before the push below, which may move the
            // contour's points.
            DLPathPoint& previous = current->back();
            previous = previous.pathPointByChangingExitingControlPoint(
                DLPointAdd(element.points[0], DLPointNegate(previous.position())));
            current->push_back(point);
            break;
        }
        // Only the flag changes and current stays set, so segments that follow without a new move
        // continue the same contour.
        case platform::PathElementType::ClosePath:
            if (!path->m_contoursClosedStatus.empty())
                path->m_contoursClosedStatus.back() = true;
            break;
        }
    }
    // The order matters: folding a repeated end point into the first can leave a single point,
    // which the next call removes. A move to (0, 0) and a line to (0, 0) end up as no contour at
    // all.
    path->closeContoursWithMatchingFirstAndLastPoints();
    path->deleteEmptyContours();
    return path;
}

std::shared_ptr<DLPath> DLPath::copy() const
{
    auto path = DLPath::path();
    // The copied points keep their identifiers, so the counter goes with them; a fresh counter
    // could hand out an identifier already in use.
    path->m_availablePathPointIdentifier = m_availablePathPointIdentifier;
    path->m_contours = m_contours;
    path->m_contoursClosedStatus = m_contoursClosedStatus;
    // Set after the contours, since an earlier call would check the records against an empty path.
    path->setSelectedPathPoints(m_selectedPathPoints);
    return path;
}

// ---- archive -----------------------------------------------------------------------------

void DLPath::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_availablePathPointIdentifier, QStringLiteral("availablePathPointIdentifier"));
    // Contours are written as an array of arrays of point objects. The selection is not archived.
    ValueArray contours;
    contours.reserve(m_contours.size());
    for (const DLPathContour& contour : m_contours) {
        ValueArray points;
        points.reserve(contour.size());
        for (const DLPathPoint& point : contour)
            points.push_back(Value(std::make_shared<DLPathPointObject>(point)));
        contours.push_back(Value(std::move(points)));
    }
    coder.encodeArray(contours, QStringLiteral("contours"));
    // Entry k belongs to contour k; initWithCoder() pairs the two arrays by that index.
    ValueArray flags;
    for (bool closed : m_contoursClosedStatus)
        flags.push_back(Value(closed));
    coder.encodeArray(flags, QStringLiteral("contoursClosedStatus"));
}

// Reads one of two forms: the contours array with its separate closed flags, or, when that key is
// absent, a single Bézier path that is converted. Records are collected while the contours are
// decoded and handed out to them afterwards, in the same order.
void DLPath::initWithCoder(platform::KeyedUnarchiver& coder)
{
    const QString counterKey = QStringLiteral("availablePathPointIdentifier");
    // Without a stored counter counting starts at 0, and for the contours form it is raised past
    // the decoded identifiers below.
    const qint64 storedCounter = coder.containsValueForKey(counterKey) ? coder.decodeInteger(counterKey) : 0;
    m_availablePathPointIdentifier = storedCounter;
    const QStringList anything{QStringLiteral("NSObject")};

    if (coder.containsValueForKey(QStringLiteral("contours"))) {
        // The points are read as records, not made as objects one by one:
        // each placeholder inside a contour stands for the next record, and
        // a placeholder in a contour's place for a contour of records only,
        // up to the end of its collection. Room for the rest of a contour is
        // made at its first record, so a path of one contour is read into
        // the one buffer it keeps (fresh memory costs more than decoding).
        std::vector<DLPathPoint> records;
        // Example: contours of 3 and 2 records leave the ends 3 and 5.
        std::vector<size_t> collectionEnds;  // record counts where a collection ended
        const auto placeholder = std::make_shared<DLPathPointObject>();
        const Value contours = coder.decodeObjectOfClassesReadingRecords(
            anything, QStringLiteral("contours"), QStringLiteral("DLPathPoint"), placeholder,
            [&records, &collectionEnds](platform::KeyedUnarchiver& c) {
                const size_t after = size_t(c.membersAfterRecord());
                // The count is the file's word: room made ahead is bounded,
                // and past that the buffer grows as records really come.
                constexpr size_t roomAheadAtMost = size_t(1) << 21;
                // Grows only when full, to fit this record and those announced after it, but at
                // least to double the size, so that many short contours do not reallocate each
                // time. With 4 records and 2 more to follow it reserves max(7, 8) = 8.
                if (records.size() == records.capacity())
                    records.reserve(std::max(records.size() + 1 + std::min(after, roomAheadAtMost), 2 * records.size()));
                records.push_back(DLPathPointObject::decodePathPoint(c));
                // No member follows, so this record closes its collection.
                if (after == 0)
                    collectionEnds.push_back(records.size());
            });
        // Counts the records already given out. Both kinds of contour below advance it, so members
        // must be visited in the order they were decoded.
        size_t nextRecord = 0;
        size_t nextEnd = 0;
        const Value flags = coder.decodeObjectOfClasses(anything, QStringLiteral("contoursClosedStatus"));
        const ValueArray noFlags;
        const ValueArray& flagValues = flags.type() == Value::Type::Array ? flags.toArray() : noFlags;
        // The lowest value stands for no point read, in which case the stored counter is kept.
        // Otherwise a stored counter of 4 and a largest identifier of 9 give max(4, 10) = 10; the
        // test against the highest value keeps the addition from overflowing.
        qint64 largest = std::numeric_limits<qint64>::min();
        if (contours.type() == Value::Type::Array) {
            const ValueArray& members = contours.toArray();
            for (size_t k = 0; k < members.size(); ++k) {
                // A member that is not a contour is dropped with its flag; so
                // is a member of a contour that is not a path point. Flags
                // missing for a contour read as open.
                if (members[k].type() == Value::Type::Object && members[k].toObject() == placeholder) {
                    // Passes over ends already consumed, including those of contours read point by
                    // point. With ends 3 and 5 and 3 records given out, the end 3 is skipped and
                    // this contour takes records 3 and 4.
                    while (nextEnd < collectionEnds.size() && collectionEnds[nextEnd] <= nextRecord)
                        ++nextEnd;
                    size_t end = std::min(nextEnd < collectionEnds.size() ? collectionEnds[nextEnd] : records.size(),
                                          records.size());
                    DLPathContour contour;
                    // When one contour takes every record the buffer itself is moved in, without
                    // copying the points.
                    if (nextRecord == 0 && end == records.size()) {
                        contour = std::move(records);
                        records.clear();  // every record is taken
                        collectionEnds.clear();
                        // The buffer is empty now, so positions start again at 0, and a further
                        // placeholder yields an empty contour instead of reading past the end.
                        end = 0;
                    } else {
                        // Other contours still need their records, so this range is copied out and
                        // the buffer stays whole.
                        contour.assign(records.begin() + qsizetype(nextRecord), records.begin() + qsizetype(end));
                    }
                    nextRecord = end;
                    for (const DLPathPoint& point : contour)
                        largest = std::max(largest, point.identifier());
                    m_contours.push_back(std::move(contour));
                    m_contoursClosedStatus.push_back(k < flagValues.size() && flagValues[k].isNumber() &&
                                                     flagValues[k].toBool());
                    continue;
                }
                if (members[k].type() != Value::Type::Array)
                    continue;
                DLPathContour contour;
                const ValueArray& points = members[k].toArray();
                contour.reserve(points.size());
                for (const Value& member : points) {
                    if (member.type() != Value::Type::Object)
                        continue;
                    const platform::ObjectPtr object = member.toObject();
                    if (object == placeholder) {
                        // More placeholders than records: the surplus ones add no point.
                        if (nextRecord >= records.size())
                            continue;
                        contour.push_back(records[nextRecord++]);
                    } else if (auto point = std::dynamic_pointer_cast<DLPathPointObject>(object))
                        contour.push_back(point->pathPoint());
                    else
                        continue;
                    // Reached only when a point was added, so back() is that point.
                    largest = std::max(largest, contour.back().identifier());
                }
                m_contours.push_back(std::move(contour));
                m_contoursClosedStatus.push_back(k < flagValues.size() && flagValues[k].isNumber() &&
                                                 flagValues[k].toBool());
            }
        }
        // New points must not take an identifier a decoded point carries.
        if (largest != std::numeric_limits<qint64>::min() && largest < std::numeric_limits<qint64>::max())
            m_availablePathPointIdentifier = std::max(storedCounter, largest + 1);
        // Once the contours key exists the older keys are not looked at, even if its value was not
        // an array.
        return;
    }

    if (auto legacy = coder.decodeObjectOfClass<platform::BezierPathObject>(QStringLiteral("bezierPath"))) {
        auto converted = pathFromBezierPath(legacy->bezierPath());
        // The conversion numbers the points afresh, so its counter has to come along and replaces
        // the stored one.
        m_contours = std::move(converted->m_contours);
        m_contoursClosedStatus = std::move(converted->m_contoursClosedStatus);
        m_availablePathPointIdentifier = converted->m_availablePathPointIdentifier;
    }
    const Value alignment = coder.decodeObjectOfClasses(anything, QStringLiteral("contoursAlignment"));
    if (alignment.type() == Value::Type::Array)
        m_contoursAlignment = alignment.toArray();
}

// ---- contours and points -----------------------------------------------------------------

qint64 DLPath::numberOfPointsInContour(qint64 contour) const
{
    return qint64(contourAtIndex(contour).size());
}

qint64 DLPath::numberOfPathPointsInAllContours() const
{
    qint64 n = 0;
    for (const DLPathContour& contour : m_contours)
        n += qint64(contour.size());
    return n;
}

// The reference holds only until contours are added or removed, which may move the vector's
// elements.
DLPathContour& DLPath::contourAtIndex(qint64 contour)
{
    DL_PRECONDITION(contour >= 0 && contour < numberOfContours());
    return m_contours[size_t(contour)];
}

const DLPathContour& DLPath::contourAtIndex(qint64 contour) const
{
    DL_PRECONDITION(contour >= 0 && contour < numberOfContours());
    return m_contours[size_t(contour)];
}

// Each contour gets its flag at once, because the two vectors are read by the same index
// everywhere. The returned reference is good until the next contour is added or removed.
DLPathContour& DLPath::addNewContour()
{
    m_contours.emplace_back();
    m_contoursClosedStatus.push_back(false);
    return m_contours.back();
}

void DLPath::deleteContourAtIndex(qint64 contour)
{
    DL_PRECONDITION(contour >= 0 && contour < numberOfContours());
    m_contours.erase(m_contours.begin() + contour);
    // Erased at the same place as the contour; otherwise the later flags would belong to the wrong
    // contours.
    m_contoursClosedStatus.erase(m_contoursClosedStatus.begin() + contour);
    // Records may now name a contour or point that is gone, so they are checked again.
    revalidateSelection();
}

void DLPath::deleteContoursAtIndexes(const platform::IndexSet& contours)
{
    // Runs from the highest index down so the remaining indexes keep their meaning. For 1 and 3,
    // contour 3 goes first; erasing 1 first would have moved it to 2.
    for (auto it = contours.indexes().rbegin(); it != contours.indexes().rend(); ++it) {
        DL_PRECONDITION(*it < numberOfContours());
        m_contours.erase(m_contours.begin() + *it);
        m_contoursClosedStatus.erase(m_contoursClosedStatus.begin() + *it);
    }
    revalidateSelection();
}

// A contour of one point goes as well, since it has no segment. Survivors are packed to the front
// in order: with sizes 3, 1 and 4 the third contour moves to place 1 and both vectors shrink to 2.
void DLPath::deleteEmptyContours()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_contours.size(); ++i) {
        if (m_contours[i].size() <= 1)
            continue;
        // Skips moving a contour onto itself, which could leave it empty.
        if (kept != i) {
            m_contours[kept] = std::move(m_contours[i]);
            m_contoursClosedStatus[kept] = m_contoursClosedStatus[i];
        }
        ++kept;
    }
    m_contours.resize(kept);
    m_contoursClosedStatus.resize(kept);
    revalidateSelection();
}

bool DLPath::isContourClosed(qint64 contour) const
{
    DL_PRECONDITION(contour >= 0 && contour < numberOfContours());
    return m_contoursClosedStatus[size_t(contour)];
}

void DLPath::setContourIsClosed(qint64 contour, bool closed)
{
    DL_PRECONDITION(contour >= 0 && contour < numberOfContours());
    m_contoursClosedStatus[size_t(contour)] = closed;
}

// True for a path without contours, as there is none that is open.
bool DLPath::areAllContoursClosed() const
{
    return std::all_of(m_contoursClosedStatus.begin(), m_contoursClosedStatus.end(), [](bool c) { return c; });
}

// Takes the index as it is, without wrapping, and requires it to be in range.
const DLPathPoint& DLPath::rawPoint(qint64 index, qint64 contour) const
{
    const DLPathContour& points = contourAtIndex(contour);
    DL_PRECONDITION(index >= 0 && index < qint64(points.size()));
    return points[size_t(index)];
}

// Accepts an index up to one round outside the contour: -1 is the last point and n the first.
// Anything further out, or an empty contour, fails the check in rawPoint().
const DLPathPoint& DLPath::pathPointAtIndex(qint64 index, qint64 contour) const
{
    return rawPoint(cyclicPathPointIndex(index, contour), contour);
}

Point DLPath::positionOfPathPointAtIndex(qint64 index, qint64 contour) const
{
    return pathPointAtIndex(index, contour).position();
}

qint64 DLPath::identifierOfPointAtIndex(qint64 index, qint64 contour) const
{
    return pathPointAtIndex(index, contour).identifier();
}

void DLPath::getPosition(Point* position, Point* enteringControlPoint, Point* exitingControlPoint, qint64 index,
                         qint64 contour) const
{
    const DLPathPoint& point = pathPointAtIndex(index, contour);
    if (position)
        *position = point.position();
    if (enteringControlPoint)
        *enteringControlPoint = point.enteringControlPoint();
    if (exitingControlPoint)
        *exitingControlPoint = point.exitingControlPoint();
}

// Writing does not wrap: -1, which pathPointAtIndex() accepts, fails here.
void DLPath::setPathPoint(const DLPathPoint& point, qint64 index, qint64 contour)
{
    rawPoint(index, contour);  // checks the indexes
    m_contours[size_t(contour)][size_t(index)] = point;
}

void DLPath::setPathPointAtIndex(qint64 index, qint64 contour, Point position, Point enteringControlPoint,
                                 Point exitingControlPoint)
{
    setPathPoint(rawPoint(index, contour).pathPointByChangingPosition(position, enteringControlPoint,
                                                                       exitingControlPoint),
                 index, contour);
}

// The point is stored with the identifier it carries; none is drawn here and duplicates are not
// looked for.
void DLPath::addPathPoint(const DLPathPoint& point, qint64 contour)
{
    contourAtIndex(contour).push_back(point);
}

// An index equal to the number of points appends. Selection records are not renumbered here.
void DLPath::insertPathPoint(const DLPathPoint& point, qint64 index, qint64 contour)
{
    DLPathContour& points = contourAtIndex(contour);
    DL_PRECONDITION(index >= 0 && index <= qint64(points.size()));
    points.insert(points.begin() + index, point);
}

// Corrects by a single round only. With 4 points, 4 becomes 0 and -1 becomes 3, but 9 becomes 5
// and is still out of range, so callers have to check the result.
qint64 DLPath::cyclicPathPointIndex(qint64 index, qint64 contour) const
{
    const qint64 n = numberOfPointsInContour(contour);
    if (index >= n)
        index -= n;
    if (index < 0)
        index += n;
    return index;
}

// Wraps on open contours too, so a caller that must stop at the first point has to test for it.
// For index 0 of an empty contour the result is -1.
qint64 DLPath::previousPathPointIndex(qint64 index, qint64 contour) const
{
    return index == 0 ? numberOfPointsInContour(contour) - 1 : index - 1;
}

// The last point leads back to 0 whether or not the contour is closed.
qint64 DLPath::nextPathPointIndex(qint64 index, qint64 contour) const
{
    return index + 1 == numberOfPointsInContour(contour) ? 0 : index + 1;
}

void DLPath::reverseOrderOfPointsInContour(qint64 contour)
{
    DLPathContour& points = contourAtIndex(contour);
    std::reverse(points.begin(), points.end());
    // Walking the contour the other way turns each entering handle into an exiting one, so the
    // handles swap along with the order.
    for (DLPathPoint& point : points)
        point = point.pathPointBySwappingHandles();
    const qint64 n = qint64(points.size());
    DLSelectedPathPointSet renumbered;
    for (DLSelectedPathPoint record : m_selectedPathPoints) {
        // Selected points keep their selection at the mirrored place: of 5 points, index 1 becomes
        // 3.
        if (record.contourIndex == contour)
            record.index = n - 1 - record.index;
        renumbered.insert(record);
    }
    // Stored before the shift below, which renumbers the selection once more. Points A B C D
    // become D C B A, and in a closed contour then C B A D.
    m_selectedPathPoints = std::move(renumbered);
    if (isContourClosed(contour))
        cyclicShiftPointsInContour(contour, 1);
}

void DLPath::cyclicShiftPointsInContour(qint64 contour, qint64 by)
{
    if (!isContourClosed(contour))
        platform::preconditionFailed(QStringLiteral("The shifted contour is not closed"));
    DLPathContour& points = contourAtIndex(contour);
    const qint64 n = qint64(points.size());
    if (n == 0)
        return;
    // Brings any shift, negative or larger than n, into 0 to n - 1: with 5 points, -1 becomes 4
    // and 7 becomes 2. The division is why an empty contour returns earlier.
    const qint64 k = ((by % n) + n) % n;
    // The point at k becomes the first one.
    std::rotate(points.begin(), points.begin() + k, points.end());
    DLSelectedPathPointSet renumbered;
    for (DLSelectedPathPoint record : m_selectedPathPoints) {
        if (record.contourIndex == contour) {
            // Follows the rotation: with 5 points and k = 2, index 3 becomes 1, and index 1
            // becomes -1 and then 4.
            record.index -= k;
            if (record.index < 0)
                record.index += n;
        }
        renumbered.insert(record);
    }
    m_selectedPathPoints = std::move(renumbered);
}

// Turns a contour that returns to its start into a closed one without the repeated point, so that
// bezierPathOfContours() draws the last segment from the flag.
void DLPath::closeContoursWithMatchingFirstAndLastPoints()
{
    for (size_t c = 0; c < m_contours.size(); ++c) {
        DLPathContour& points = m_contours[c];
        // A single point matches itself, and removing it would empty the contour, hence the size
        // test.
        if (points.size() <= 1 || !DLPointNearlyEqual(points.front().position(), points.back().position()))
            continue;
        // The repeated point's entering handle shapes the segment back to the start, so it passes
        // to the first point before the repeated one is removed.
        points.front() = points.front().pathPointByChangingEnteringControlPoint(points.back().enteringControlPoint());
        m_contoursClosedStatus[c] = true;
        points.pop_back();
    }
}

// ---- selection ---------------------------------------------------------------------------

DLSelectedPathPoint DLPath::validatedSelectedPathPoint(const DLSelectedPathPoint& record) const
{
    if (m_contours.empty())
        return DLSelectedPathPoint::zeroSelectedPathPoint();
    DLSelectedPathPoint result = record;
    // The contour is clamped first, because the number of points used for the index below depends
    // on it.
    if (result.contourIndex < 0)
        result.contourIndex = 0;
    if (result.contourIndex >= numberOfContours())
        result.contourIndex = numberOfContours() - 1;
    // A too large index is clamped, while a negative one counts from the end. With 4 points, 9
    // gives 3, -1 gives 3, and -6 gives -2, which is rejected below.
    const qint64 n = numberOfPointsInContour(result.contourIndex);
    if (result.index >= n)
        result.index = n - 1;
    result.index = cyclicPathPointIndex(result.index, result.contourIndex);
    // -1 for an empty contour; an index below -n stays out of range and
    // names no point either.
    if (result.index < 0 || result.index >= n)
        return DLSelectedPathPoint::zeroSelectedPathPoint();
    const DLPathPoint& point = rawPoint(result.index, result.contourIndex);
    // A handle can stay selected only if the point has it; otherwise the selection falls back to
    // the point itself. A central record takes the exiting test, but both outcomes leave it
    // central.
    const bool present = result.type == DLControlPointTypeEntering ? point.hasEnteringControlPoint()
                                                                    : point.hasExitingControlPoint();
    if (!present)
        result.type = DLControlPointTypeCentral;
    return result;
}

void DLPath::setSelectedPathPoints(const DLSelectedPathPointSet& records)
{
    DLSelectedPathPointSet validated;
    for (const DLSelectedPathPoint& record : records) {
        // Different records can become equal here, and the set keeps one: in a contour of 4 points
        // without handles, indexes 7 and 9 both end at 3.
        const DLSelectedPathPoint v = validatedSelectedPathPoint(record);
        if (v.index != -1)
            validated.insert(v);
    }
    m_selectedPathPoints = std::move(validated);
}

void DLPath::revalidateSelection()
{
    // Passes a copy, so the argument does not alias the member being replaced.
    if (!m_selectedPathPoints.empty())
        setSelectedPathPoints(DLSelectedPathPointSet(m_selectedPathPoints));
}

// ---- whole path --------------------------------------------------------------------------

BezierPath DLPath::bezierPath() const
{
    return bezierPathOfContours(platform::IndexSet::fromRange(0, qsizetype(m_contours.size())));
}

BezierPath DLPath::bezierPathOfContours(const platform::IndexSet& contours) const
{
    BezierPath result;
    // One element per point, the move included, plus two for the closing segment and the close
    // itself: a closed contour of 4 points takes 1 + 3 + 2 = 6.
    int elements = 0;
    for (qsizetype c : contours)
        if (c < qsizetype(m_contours.size()))
            elements += int(m_contours[size_t(c)].size()) + (m_contoursClosedStatus[size_t(c)] ? 2 : 0);
    result.reserve(elements);
    for (qsizetype c : contours) {
        // Stopping is enough because the indexes come in ascending order, so later ones are out of
        // range as well.
        if (c >= qsizetype(m_contours.size()))
            break;
        const DLPathContour& points = m_contours[size_t(c)];
        if (points.empty())
            continue;
        result.moveToPoint(points.front().position());
        for (size_t i = 1; i < points.size(); ++i)
            foundation::curveOrLineToPoint(result, points[i].position(), points[i - 1].absoluteExitingControlPoint(),
                                           points[i].absoluteEnteringControlPoint());
        if (m_contoursClosedStatus[size_t(c)]) {
            // The closing segment is written out because closePath() alone would join the ends by
            // a straight line and lose the handles of the last and first points.
            foundation::curveOrLineToPoint(result, points.front().position(),
                                           points.back().absoluteExitingControlPoint(),
                                           points.front().absoluteEnteringControlPoint());
            result.closePath();
        }
    }
    return result;
}

platform::Rect DLPath::bounds() const
{
    // The bounds of what bezierPath draws, read from the segments directly:
    // a segment is drawn as a line exactly when bezierPath would make it one,
    // and a curve covers its extrema, not its control points.
    bool any = false;
    // These zeros are not part of the box: the first point added overwrites them, so a path far
    // from the origin is not stretched to it.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            any = true;
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            return;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    auto segment = [&](const DLPathPoint& from, const DLPathPoint& to) {
        const Point c1 = from.absoluteExitingControlPoint();
        const Point c2 = to.absoluteEnteringControlPoint();
        if (DLPointNearlyEqual(c2, to.position()) && DLPointNearlyEqual(c1, from.position())) {
            // The start is in the box already, as the contour's first point or as the end of an
            // earlier segment.
            add(to.position());
            return;
        }
        const Point curve[4] = {from.position(), c1, c2, to.position()};
        const platform::Rect r = platform::cubicBounds(curve);
        // Two opposite corners are enough to take in the whole curve box.
        add(r.origin);
        add(Point{r.maxX(), r.maxY()});
    };
    for (size_t c = 0; c < m_contours.size(); ++c) {
        const DLPathContour& points = m_contours[c];
        if (points.empty())
            continue;
        // Added on its own, so that a contour of one point counts too.
        add(points.front().position());
        for (size_t i = 1; i < points.size(); ++i)
            segment(points[i - 1], points[i]);
        if (m_contoursClosedStatus[c])
            segment(points.back(), points.front());
    }
    if (!any)
        return platform::Rect();
    // Neither side is ever zero once there is a point: a level line from (0, 5) to (10, 5) gives
    // 10 by 0.001.
    return platform::Rect(x0, y0, std::max(x1 - x0, 0.001), std::max(y1 - y0, 0.001));
}

bool DLPath::isEmpty() const
{
    return m_contours.empty() || m_contours.front().empty();
}

// Only the handles that face the segment decide; the outer ones are ignored, and so is the closed
// flag.
bool DLPath::isStraightTwoPointLine() const
{
    return m_contours.size() == 1 && m_contours.front().size() == 2 &&
           !m_contours.front()[0].hasExitingControlPoint() && !m_contours.front()[1].hasEnteringControlPoint();
}

// Points are replaced in place, keeping their number and order, so closed flags and selection
// indexes still fit afterwards.
void DLPath::applyToAllPoints(const std::function<DLPathPoint(const DLPathPoint&)>& change)
{
    for (DLPathContour& points : m_contours)
        for (DLPathPoint& point : points)
            point = change(point);
}

void DLPath::moveByOffset(Point offset)
{
    // Handles are offsets from their point, so a move needs only a new position.
    applyToAllPoints([&](const DLPathPoint& p) { return p.pathPointByChangingPosition(DLPointAdd(p.position(), offset)); });
}

// Scales about the origin. Offsets take the same factors as positions: with 2 and 1, a point at
// (10, 4) with handle (2, 0) becomes (20, 4) with handle (4, 0).
void DLPath::scaleX(double sx, double sy)
{
    const Point factor{sx, sy};
    applyToAllPoints([&](const DLPathPoint& p) {
        return p.pathPointByChangingPosition(DLPointMultiply(p.position(), factor),
                                             DLPointMultiply(p.enteringControlPoint(), factor),
                                             DLPointMultiply(p.exitingControlPoint(), factor));
    });
}

void DLPath::rotateAroundPoint(Point centre, double angle)
{
    platform::AffineTransform t;
    // The two opposite translations enclose the rotation so that centre itself stays where it is.
    t.translate(centre.x, centre.y);
    t.rotate(angle);
    t.translate(-centre.x, -centre.y);
    transformUsingAffineTransform(t);
}

// Handles are transformed as absolute positions and made relative again, because a translation
// applied to an offset would be counted twice. Moving by (5, 0), a point (1, 1) with handle (2, 0)
// goes to (6, 1), its handle from (3, 1) to (8, 1), and the offset remains (2, 0).
void DLPath::transformUsingAffineTransform(const platform::AffineTransform& t)
{
    applyToAllPoints([&](const DLPathPoint& p) {
        const Point position = t.transformPoint(p.position());
        const Point entering = t.transformPoint(p.absoluteEnteringControlPoint());
        const Point exiting = t.transformPoint(p.absoluteExitingControlPoint());
        return p.pathPointByChangingPosition(position, DLPointAdd(entering, DLPointNegate(position)),
                                             DLPointAdd(exiting, DLPointNegate(position)));
    });
}

// Only positions are aligned; handles keep no alignment of their own.
void DLPath::sharpenWithLineWidth(double lineWidth)
{
    applyToAllPoints([&](const DLPathPoint& p) {
        return p.pathPointByChangingPosition(DLPointAlignedForLineWidth(p.position(), lineWidth));
    });
}

// Finds the point nearest to the given position over all contours, without a distance limit. A
// path without points gives 0 and 0, which then name no point, so callers have to rule that out.
void DLPath::getIndex(qint64* index, qint64* contour, Point point) const
{
    qint64 bestIndex = 0;
    qint64 bestContour = 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t c = 0; c < m_contours.size(); ++c)
        for (size_t i = 0; i < m_contours[c].size(); ++i) {
            const Point p = m_contours[c][i].position();
            const double d = std::hypot(p.x - point.x, p.y - point.y);
            // The strict comparison keeps the earliest of equally near points.
            if (d < best) {
                best = d;
                bestIndex = qint64(i);
                bestContour = qint64(c);
            }
        }
    if (index)
        *index = bestIndex;
    if (contour)
        *contour = bestContour;
}

QString DLPath::description() const
{
    using platform::formatG;
    QString text;
    for (size_t c = 0; c < m_contours.size(); ++c) {
        text += QStringLiteral("Contour #%1 (%2)\n")
                    .arg(qint64(c))
                    .arg(m_contoursClosedStatus[c] ? QStringLiteral("CLOSED") : QStringLiteral("OPEN"));
        for (size_t i = 0; i < m_contours[c].size(); ++i) {
            const DLPathPoint& p = m_contours[c][i];
            // Handles are printed as stored, as offsets from the position.
            text += QStringLiteral("    #%1 (%2, %3)   entering: (%4, %5)   exiting: (%6, %7)\n")
                        .arg(qint64(i))
                        .arg(formatG(p.position().x), formatG(p.position().y),
                             formatG(p.enteringControlPoint().x), formatG(p.enteringControlPoint().y),
                             formatG(p.exitingControlPoint().x), formatG(p.exitingControlPoint().y));
        }
    }
    return text + QStringLiteral("\n");
}
