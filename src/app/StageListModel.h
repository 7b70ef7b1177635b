#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QImage>

class ProjectDocument;
class QMimeData;

// The document's stages as a list, one row per stage in stage order: the thumbnail is the row's
// decoration, "Stage" and the number its (never drawn) text. The rows follow what the document
// announces; a drop moves a stage through the document. A drag carries the dragged row and
// names this model in this process; only such a drag is dropped here.
class StageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The stage's whole picture, for a thumbnail drawn at a screen's own resolution.
    static constexpr int PictureRole = Qt::UserRole;

    explicit StageListModel(ProjectDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    // Null unless indexes name a row.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Dropped on the row of parent, the dragged stage moves there; dropped on no row, nothing
    // moves. True when a stage of ours was dropped.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The dragged row, or -1 when the data are not a drag of this model.
    int DraggedRow(const QMimeData* data) const;

private:
    QByteArray DragTag() const;
    QImage Thumbnail(int row) const;

    ProjectDocument& document_;
    // The thumbnails of the rows drawn lately, by their picture's raster: stages keep none, and
    // a list repaints its rows far more often than their pictures change.
    mutable QCache<qint64, QImage> thumbnails_;
};
