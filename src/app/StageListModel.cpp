#include "app/StageListModel.h"

#include "Project.h"

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>

namespace {
const QString kDragFormat = QStringLiteral("application/x-stagewright-stage-list");
}

StageListModel::StageListModel(Project& project, QObject* parent)
    : QAbstractListModel(parent), project_(project) {}

int StageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(project_.Stages.size());
}

QVariant StageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= project_.Stages.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("Stage%1").arg(index.row() + 1);
    case Qt::DecorationRole:
        return project_.Stages[size_t(index.row())]->ThumbNail();
    default:
        return {};
    }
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
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(this)) + ':';
}

QMimeData* StageListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.constFirst().isValid())
        return nullptr;
    auto* data = new QMimeData;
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
    return ok && row >= 0 ? row : -1;
}

bool StageListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                     const QModelIndex&) const {
    return DraggedRow(data) >= 0;
}

bool StageListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    MoveStage(DraggedRow(data), parent.isValid() ? parent.row() : -1);
    return true;
}

size_t StageListModel::InsertStage(int position, std::unique_ptr<Stage> stage) {
    const int count = rowCount();
    const int at = position < 0 || position >= count ? count : position;
    beginInsertRows({}, at, at);
    project_.InsertStage(at, std::move(stage));
    endInsertRows();
    return size_t(at);
}

std::unique_ptr<Stage> StageListModel::TakeStage(int position) {
    if (position < 0 || position >= rowCount())
        return nullptr;
    beginRemoveRows({}, position, position);
    auto stage = project_.TakeStage(position);
    endRemoveRows();
    return stage;
}

bool StageListModel::MoveStage(int from, int to) {
    const int count = rowCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from == to)
        return true;
    // Qt names the row the moved one goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    project_.MoveStage(from, to);
    endMoveRows();
    return true;
}

void StageListModel::ReplaceStages(std::vector<std::unique_ptr<Stage>> stages) {
    beginResetModel();
    project_.Stages = std::move(stages);
    endResetModel();
}
