#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

// The file-wide settings of a project. Texts are CP932 bytes (CR LF line ends where multi-line).
class FileSettings {
public:
    static constexpr uint32_t kShowOnLoadFlag = 0x00010000;
    static constexpr uint32_t kRightOfMainFlag = 0x00000001;
    static constexpr int kMaxPasswordBytes = 8;
    static constexpr int kInitialImageWidth = 345;
    static constexpr int kInitialImageHeight = 249;

    FileSettings();

    static constexpr int kRuleCount = 3;
    static constexpr int kAppearTimingCount = 2;
    static constexpr int kAppearPlaceCount = 2;

    int Rules() const { return rules_; }
    bool Adult() const { return adult_; }
    const QByteArray& AboutText() const { return aboutText_; }
    const QByteArray& URL() const { return url_; }
    const QByteArray& Password() const { return password_; }
    const QByteArray& AboutJpeg() const { return aboutJpeg_; }
    int AppearTiming() const { return appearTiming_; }
    int AppearPlace() const { return appearPlace_; }

    // Index outside 0..2 becomes 0.
    void SetRule(int index);
    void SetAdult(bool adult) { adult_ = adult; }
    void SetAboutText(const QByteArray& text) { aboutText_ = text; }
    void SetUrl(const QByteArray& url) { url_ = url; }
    // Keeps at most kMaxPasswordBytes bytes.
    void SetPassword(const QByteArray& password);
    void SetAppearTiming(int index) { appearTiming_ = index == 1 ? 1 : 0; }
    void SetAppearPlace(int index) { appearPlace_ = index == 1 ? 1 : 0; }

    uint32_t AppearFlags() const;
    void SetAppearFlags(uint32_t flags);

    // As Stage::LoadPicture: NotJpeg, OutOfMemory or CorruptPicture, and nothing changes then;
    // Refused, before decoding, for a picture no file holding it could be read with (see
    // PictureTooCostlyToRead).
    Outcome LoadAboutPicture(const char* bytes, int64_t count, uint32_t flags);
    // The same with bytes the settings take over instead of copying.
    Outcome LoadAboutPicture(QByteArray jpeg, uint32_t flags);
    // Takes over a picture decoded aside (its bytes and their raster) with its flags.
    void TakeAboutPicture(QByteArray jpeg, QImage image, uint32_t flags);
    // Drops the JPEG bytes; the shown picture turns white and keeps its size.
    void ClearAboutPicture();

    // What the window shows: the decoded picture, or white at the initial or last size.
    const QImage& AboutImage() const { return aboutImage_; }
    // Size of the loaded about picture (0 when none).
    int AboutWidth() const { return aboutJpeg_.isEmpty() ? 0 : aboutImage_.width(); }
    int AboutHeight() const { return aboutJpeg_.isEmpty() ? 0 : aboutImage_.height(); }

private:
    int rules_ = 0;
    bool adult_ = false;
    QByteArray aboutText_;
    QByteArray url_;
    QByteArray password_;
    QByteArray aboutJpeg_;
    QImage aboutImage_;
    int appearTiming_ = 0;
    int appearPlace_ = 0;
};
