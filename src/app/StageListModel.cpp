/*
 * Shows the document's stages to Qt views without a copy of them: row counts and data are read
 * from the document at each call. The document's signals, in pairs before and after a change, are
 * passed on as the begin and end calls that Qt requires. A drag is written by mimeData as a tag
 * and a row, read back by DraggedRow, and ends in dropMimeData, which asks the document for the
 * move.
 */
#include "app/StageListModel.h"

#include "ProjectDocument.h"
#include "app/texts/StageListTexts.h"

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>

namespace {
const QString kDragFormat = QStringLiteral("application/x-stagewright-stage-list");
// Thumbnails are about 25 KiB each: room for a few screens of rows.
constexpr qsizetype kThumbnailCacheKiB = 8 * 1024;
} // namespace

StageListModel::StageListModel(ProjectDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document), thumbnails_(kThumbnailCacheKiB) {
    // Has to arrive while the document still has its old count, since rowCount reads that count
    // directly; the same holds for the removal below.
    connect(&document_, &ProjectDocument::stageAboutToBeInserted, this,
            [this](int at) { beginInsertRows({}, at, at); });
    connect(&document_, &ProjectDocument::stageInserted, this, [this] { endInsertRows(); });
    connect(&document_, &ProjectDocument::stageAboutToBeRemoved, this,
            [this](int at) { beginRemoveRows({}, at, at); });
    connect(&document_, &ProjectDocument::stageRemoved, this, [this] { endRemoveRows(); });
    // Qt names the row the moved one goes before, counted before the move.
    connect(&document_, &ProjectDocument::stageAboutToBeMoved, this, [this](int from, int to) {
        // Moving row 1 to 3 passes 4, the row it goes before in the old numbering; moving row 3 to
        // 1 passes 1.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    });
    connect(&document_, &ProjectDocument::stageMoved, this, [this] { endMoveRows(); });
    connect(&document_, &ProjectDocument::projectAboutToBeReset, this,
            [this] { beginResetModel(); });
    connect(&document_, &ProjectDocument::projectReset, this, [this] { endResetModel(); });
}

int StageListModel::rowCount(const QModelIndex& parent) const {
    // A list's rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : document_.StageCount();
}

QVariant StageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= document_.StageCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return StageListTexts::Row(index.row() + 1);
    case Qt::DecorationRole:
        return Thumbnail(index.row());
    case PictureRole:
        return document_.StageAt(index.row()).ImageBuffer();
    default:
        return {};
    }
}

QImage StageListModel::Thumbnail(int row) const {
    const Stage& stage = document_.StageAt(row);
    // A raster's key changes with every change of its pixels, so an entry never goes stale.
    const qint64 key = stage.ImageBuffer().cacheKey();
    // Null pictures share one key, so a cached entry would serve for all of them.
    if (stage.ImageBuffer().isNull())
        return stage.ThumbNail();
    if (const QImage* cached = thumbnails_.object(key))
        return *cached;
    QImage thumb = stage.ThumbNail();
    // The cache owns the new image and may delete it at once, so the local one is returned. The
    // cost is in KiB, and the + 1 keeps it above zero: a thumbnail of 25 KiB costs 26, and about
    // 315 of them fit.
    thumbnails_.insert(key, new QImage(thumb), qsizetype(thumb.sizeInBytes() / 1024) + 1);
    return thumb;
}

Qt::ItemFlags StageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions StageListModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions StageListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList StageListModel::mimeTypes() const {
    return {kDragFormat};
}

// Names this model in this process: another running copy may have a model at the same address.
QByteArray StageListModel::DragTag() const {
    // The closing colon ends the address, so that an address starting with the same digits can't
    // pass for this one.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(this)) + ':';
}

QMimeData* StageListModel::mimeData(const QModelIndexList& indexes) const {
    // Null makes StageListView::startDrag begin no drag.
    if (indexes.isEmpty() || !indexes.constFirst().isValid())
        return nullptr;
    auto* data = new QMimeData;
    // For process 4711, address 5000 and row 2 the data read 4711:5000:2.
    data->setData(kDragFormat, DragTag() + QByteArray::number(indexes.constFirst().row()));
    return data;
}

int StageListModel::DraggedRow(const QMimeData* data) const {
    if (!data || !data->hasFormat(kDragFormat))
        return -1;
    const QByteArray payload = data->data(kDragFormat);
    const QByteArray tag = DragTag();
    if (!payload.startsWith(tag))
        return -1;
    bool ok = false;
    const int row = payload.mid(tag.size()).toInt(&ok);
    // A rest that is empty or no number fails the conversion and counts as a foreign drag.
    return ok && row >= 0 ? row : -1;
}

bool StageListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                     const QModelIndex&) const {
    // The place of the drop plays no part, which lets StageListView::IsOwnDrag ask with -1 and no
    // parent.
    return DraggedRow(data) >= 0;
}

bool StageListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The target is the row of parent; the row argument is not used. No rows are changed here, as
    // they follow the document's signals.
    document_.MoveStage(DraggedRow(data), parent.isValid() ? parent.row() : -1);
    return true;
}
