#include "settings/FileSettings.h"

#include "stage/JpegPicture.h"

#include <new>

FileSettings::FileSettings()
    : aboutImage_(kInitialImageWidth, kInitialImageHeight, QImage::Format_RGB32) {
    aboutImage_.fill(Qt::white);
}

void FileSettings::SetRule(int index) {
    rules_ = (index >= 0 && index <= 2) ? index : 0;
}

void FileSettings::SetPassword(const QByteArray& password) {
    password_ = password.left(kMaxPasswordBytes);
}

uint32_t FileSettings::AppearFlags() const {
    uint32_t flags = 0;
    if (appearTiming_ == 0)
        flags |= kShowOnLoadFlag;
    if (appearPlace_ == 1)
        flags |= kRightOfMainFlag;
    return flags;
}

void FileSettings::SetAppearFlags(uint32_t flags) {
    appearTiming_ = (flags & kShowOnLoadFlag) ? 0 : 1;
    appearPlace_ = (flags & kRightOfMainFlag) ? 1 : 0;
}

bool FileSettings::LoadAboutPicture(const char* bytes, int64_t count, uint32_t flags) {
    if (!bytes || count <= 0)
        return false;
    // Built aside first: a failure or a throw leaves the picture, its bytes and the choices as
    // they were.
    QByteArray copy;
    try {
        copy = QByteArray(bytes, qsizetype(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    QImage picture;
    if (!JpegPicture::Decode(reinterpret_cast<const uint8_t*>(copy.constData()), size_t(count),
                             picture))
        return false;
    aboutJpeg_ = std::move(copy);
    aboutImage_ = std::move(picture);
    SetAppearFlags(flags);
    return true;
}

void FileSettings::ClearAboutPicture() {
    aboutImage_.fill(Qt::white);
    aboutJpeg_.clear();
}
