#pragma once
// A series of frames of the canvas while one number variable runs from a
// minimal to a maximal value. The sequence is an exporter of its own (not a
// DLCanvasExporter): it wraps a frame exporter, whose suffix, size and size
// type it answers. The variable is the library's; without one the sequence
// is invalid and exports nothing. Like every exporter it is never changed
// while a canvas holds it: the exporterByChanging… operations answer
// changed copies. Two sequences are equal only when they are one object.
//
// Frame i of n animates the value minimalValue + e × (maximalValue −
// minimalValue), e the eased position of t = i ÷ (n − 1); a single frame
// shows the minimal value. The value reaches the drawing only as a
// parameter value: the variable itself never changes. A frame count past
// maximumNumberOfFrames() is refused before anything is drawn or named.

#include "export/DLCanvasExporter.h"

class DLCanvasExporterSequence : public DLCanvasExporterProtocol, public DLVariableAnimatingExporter {
    DL_OBJECT(DLCanvasExporterSequence, DLCanvasExporterProtocol)

public:
    // easing: 0 linear, 1 ease in, 2 ease out, 3 ease in and out (quadratic).
    static std::shared_ptr<DLCanvasExporterSequence> exporterWithSuffix(
        const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
        double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
        const QString& frameExporterClass = QStringLiteral("DLCanvasExporterPNG"));

    // The largest frame count an export makes (10,000 unless set): each frame
    // is a file name and a drawing, so a mistyped count could otherwise ask
    // for millions of them.
    static qint64 maximumNumberOfFrames();
    static void setMaximumNumberOfFrames(qint64 maximum);

    const std::shared_ptr<DLVariable>& variable() const { return m_variable; }
    double minimalValue() const { return m_minimalValue; }
    double maximalValue() const { return m_maximalValue; }
    qint64 numberOfFrames() const { return m_numberOfFrames; }
    qint64 sequenceEasing() const { return m_sequenceEasing; }
    const std::shared_ptr<DLCanvasExporter>& frameExporter() const { return m_frameExporter; }

    // A number variable that is a parameter of the drawing method.
    static bool isCompatibleWithVariable(const std::shared_ptr<DLLibraryItem>& variable);
    // A copy animating the variable (none: without a variable).
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingVariable(
        const std::shared_ptr<DLVariable>& variable) const;
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingFrameExporter(
        const std::shared_ptr<DLCanvasExporter>& frameExporter) const;
    std::shared_ptr<DLCanvasExporterSequence> copy() const;
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingMinimalValue(double minimalValue) const;
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingMaximalValue(double maximalValue) const;
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingSequenceEasing(qint64 sequenceEasing) const;
    std::shared_ptr<DLCanvasExporterSequence> exporterByChangingNumberOfFrames(qint64 numberOfFrames) const;
    // Decimal digits of the frame count (1 for none).
    quint64 numberOfDigitsOfFrameIndex() const;

    // The eased position of the linear position t: 1 t², 2 1 − (t − 1)²,
    // 3 2t² below one half and 1 − 2(t − 1)² from there; any other easing t.
    static double parameterByEasing(double t, qint64 easing);
    // The animated value of frame `index` (the minimal value for a single frame).
    double valueOfFrameAtIndex(qint64 index) const;
    // Whether the export can make this sequence's files; *reason says why
    // not (too many frames, or what the frame exporter refuses).
    virtual bool canExportCanvas(DLCanvas& canvas, QString* reason = nullptr) const;

    // ---- the protocol
    qint64 tag() const override;
    double size() const override;
    qint64 sizeType() const override;
    QString suffix() const override;
    DLCanvasExporterPtr exporterByChangingSuffix(const QString& suffix) const override;
    DLCanvasExporterPtr exporterByChangingSize(double size) const override;
    DLCanvasExporterPtr exporterByChangingSizeType(qint64 sizeType) const override;
    // One file per frame: canvas name, frame index, suffix, extension.
    // Past the largest frame count only the first, which the export names
    // when it refuses the sequence.
    QStringList urlsForCanvas(DLCanvas& canvas) const override;
    // Every frame through the frame exporter's drawing; a cancel before a
    // frame drops the frames made so far. Nothing without a variable or past
    // the largest frame count.
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                           DLCanvasExporterDelegate* delegate) const override;
    bool isEqual(const platform::Object& other) const override { return &other == this; }
    std::size_t hash() const override { return std::hash<quint64>()(key()); }
    // One "#" per frame-index digit, then the frame exporter's extension.
    QString extension() const override;
    QString extensionForPopover() const override;
    quint64 key() const override { return objectKey(); }
    // The pattern the inspector shows: "Spinner##@2x.png".
    QString filenameForCanvasName(const QString& canvasName) const override;
    QString defaultSuffix() const override { return QString(); }
    bool isValid() const override { return m_variable != nullptr; }
    DLObjectSet<DLLibraryItem> usedLibraryItems() const override;
    // Animates the library's equivalent variable (added when there is none).
    void importToCanvas(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLLibrary>& library,
                        const std::vector<std::pair<QString, QString>>& libraryItemNameChanges) override;

    // ---- what the canvas asks when the variable is replaced
    std::shared_ptr<DLVariable> animatedVariable() const override { return m_variable; }
    DLCanvasExporterPtr exporterByChangingAnimatedVariable(const std::shared_ptr<DLVariable>& variable) const override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    template <class T>
    static std::shared_ptr<T> makeSequence(const QString& suffix, double size, qint64 sizeType,
                                           const std::shared_ptr<DLVariable>& variable, double minimalValue,
                                           double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
                                           const QString& frameExporterClass)
    {
        auto sequence = std::make_shared<T>();
        sequence->initWithSuffix(suffix, size, sizeType, variable, minimalValue, maximalValue, numberOfFrames,
                                 sequenceEasing, frameExporterClass);
        return sequence;
    }
    void initWithSuffix(const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
                        double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
                        const QString& frameExporterClass);
    // Variable identifier → the frame's value (empty without an identifier).
    platform::ValueDictionary parameterValuesOfFrameAtIndex(qint64 index) const;
    bool hasTooManyFrames() const { return m_numberOfFrames > maximumNumberOfFrames(); }
    QString tooManyFramesReason() const;
    QString frameExtension() const;

private:
    // Held strongly: a variable decoded from a pasteboard has no library yet.
    std::shared_ptr<DLVariable> m_variable;
    double m_minimalValue = 0;
    double m_maximalValue = 0;
    qint64 m_numberOfFrames = 0;
    qint64 m_sequenceEasing = 0;
    std::shared_ptr<DLCanvasExporter> m_frameExporter;
};
