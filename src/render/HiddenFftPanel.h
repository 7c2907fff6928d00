#pragma once

#include "core/SpectrumMath.h"

#include <QImage>

#include <array>
#include <vector>

namespace zelvane {

// The frame "Fft di prova" of the main window, which is never shown: three
// grey plot boxes fed from the increspature column through a complex FFT of
// double precision. Nothing visible depends on it; it is kept so that what
// each record costs stays what it always was.
class HiddenFftPanel
{
public:
    static constexpr double kBoxWidth = 3000;
    static constexpr double kBoxHeight = 2000;

    HiddenFftPanel();

    // Paints box `box` (0..2) over its whole size in light grey.
    void clearPlotBox(int box);
    // The panel's path for the record whose samples are in `data`.
    void run(const SpectrumData &data);

    const QImage &plotBox(int box) const { return m_boxes[box]; }
    // mag(0..511) of the last run.
    const std::vector<double> &magnitudes() const { return m_mag; }
    int lastColourNumber() const { return m_colour; }

private:
    void plot(int box, int points, const std::vector<double> &x, const std::vector<double> &y);

    std::array<QImage, 3> m_boxes;
    std::vector<double> m_data;
    std::vector<double> m_freq;
    std::vector<double> m_mag;
    double m_cur = 0;   // bar height carried from one record to the next
    int m_colour = 0;
    double m_xFactor = 1;
    double m_yHalfFactor = 1;
};

} // namespace zelvane
