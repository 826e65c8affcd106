// "Messung starten!": a click starts, the traced path is sampled every 50 ms and shown in
// kilometres with the scale of the two fields, a further click stops.
#pragma once

void RunPathMeasurement();
