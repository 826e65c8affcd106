#pragma once

// "Messung starten!" with "Wegpunkte klicken" on: a route measured click by click.
void RunWaypointMeasurement();
