/*
 * Prints every split at its true size: each split is measured in millimetres, LayOutForPrint
 * places the sizes on sheets, and each placement is drawn from a full-size extraction with the
 * file name below it. After drawing, the stamp is extracted again at preview size. Each split's
 * changed flag and name state are saved before its extractions and put back after them.
 */
#include "StampPrinting.h"

#include "output/PrintLayout.h"
#include "output/Splitter.h"
#include "output/StampMeasure.h"
#include "ui/BitmapImage.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace tilvane::ui {

bool PrintStamps(core::Workspace& ws, core::EngineHost& host, QPrinter& printer,
                 QString* reason) {
    core::PageDocument& doc = ws.doc;
    std::vector<std::pair<double, double>> sizes;
    for (const core::StampFrame& f : doc.Splits) {
        const output::StampMillimetres mm = output::MeasureStamp(f, doc.PageDPI);
        // A left or right quarter turn swaps the printed width and height, so a 30 by 40 mm stamp
        // turned left is laid out as 40 by 30 mm.
        const bool quarter =
            f.rotate == core::Rotations::rotLeft || f.rotate == core::Rotations::rotRight;
        sizes.emplace_back(quarter ? mm.height : mm.width, quarter ? mm.width : mm.height);
    }
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    output::PrintLayoutParams params;
    params.areaWidth = area.width();
    params.areaHeight = area.height();
    // The loop treats placement i as split i, indexing doc.Splits and doc.StampBitmaps with the
    // placement's index.
    const std::vector<output::PrintPlacement> places = output::LayOutForPrint(sizes, params);

    QPainter painter;
    if (!painter.begin(&printer)) {
        *reason = QStringLiteral("the printer could not be started");
        return false;
    }
    // The painter's origin is the printable area's corner; its unit the device pixel.
    const double perMm = printer.resolution() / 25.4;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7);
    painter.setFont(font);
    int sheet = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const output::PrintPlacement& at = places[i];
        // The sheet counter starts at 0, so the first sheet needs no newPage and each later sheet
        // number starts one page.
        if (at.sheet != sheet) {
            printer.newPage();
            sheet = at.sheet;
        }
        const int index = static_cast<int>(i);
        // Extraction marks a stamp as changed and checks its name again: printing changes
        // neither, so a saved stamp stays saved.
        const bool changed = doc.Splits[i].changed;
        const core::FileNameResult nameState = doc.Splits[i].nameinfo;
        if (!output::Split(ws, host, index, output::AntiAlias::aaResample, false, reason)) {
            // The painter is ended before returning, so the job started by begin is closed.
            painter.end();
            return false;
        }
        const QRectF target(at.x * perMm, at.y * perMm, at.width * perMm, at.height * perMm);
        painter.drawImage(target, WrapBitmap(*doc.StampBitmaps[i]));
        // The label box is at least 40 mm wide, so a narrow stamp's name is not squeezed into the
        // stamp's width.
        painter.drawText(QRectF(target.left(), target.bottom(),
                                std::max(target.width(), 40 * perMm), params.labelHeight * perMm),
                         Qt::AlignLeft | Qt::AlignVCenter, doc.Splits[i].filename);
        // The full-size image was for the paper only.
        output::Split(ws, host, index, output::AntiAlias::aaNone, true);
        doc.Splits[i].changed = changed;
        doc.Splits[i].nameinfo = nameState;
    }
    painter.end();
    return true;
}

} // namespace tilvane::ui
