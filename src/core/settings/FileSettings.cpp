#include "settings/FileSettings.h"

#include "projectfile/ReadBudget.h"
#include "stage/JpegPicture.h"


namespace {
// Every fresh record shares one white picture (QImage copies share their pixels until written),
// so that the settings made anew on every Open cost no raster.
const QImage& InitialImage() {
    static const QImage white = [] {
        QImage image(FileSettings::kInitialImageWidth, FileSettings::kInitialImageHeight,
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    return white;
}
} // namespace

FileSettings::FileSettings() : aboutImage_(InitialImage()) {}

void FileSettings::SetRule(int index) {
    rules_ = (index >= 0 && index < kRuleCount) ? index : 0;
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

Outcome FileSettings::LoadAboutPicture(const char* bytes, int64_t count, uint32_t flags) {
    if (!bytes || count <= 0)
        return Outcome::Failed(Outcome::Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
    return UnlessOutOfMemory(
        [&] { return LoadAboutPicture(QByteArray(bytes, qsizetype(count)), flags); },
        QStringLiteral("not enough memory for the picture"));
}

Outcome FileSettings::LoadAboutPicture(QByteArray jpeg, uint32_t flags) {
    // Everything is built aside first so that a failure changes nothing.
    QImage picture;
    if (jpeg.isEmpty())
        return Outcome::Failed(Outcome::Failure::NotJpeg, QStringLiteral("not a JPEG picture"));
    // Refused before it is decoded, as the reader would refuse the file it goes into.
    if (const QString over = PictureTooCostlyToRead(jpeg); !over.isEmpty())
        return Outcome::Failed(Outcome::Failure::Refused, over);
    if (Outcome decoded = JpegPicture::Decode(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                              size_t(jpeg.size()), picture);
        !decoded)
        return decoded;
    TakeAboutPicture(std::move(jpeg), std::move(picture), flags);
    return {};
}

void FileSettings::TakeAboutPicture(QByteArray jpeg, QImage image, uint32_t flags) {
    aboutJpeg_ = std::move(jpeg);
    aboutImage_ = std::move(image);
    SetAppearFlags(flags);
}

void FileSettings::ClearAboutPicture() {
    aboutImage_.fill(Qt::white);
    aboutJpeg_.clear();
}
