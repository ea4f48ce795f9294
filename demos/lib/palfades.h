// Palette fades. Fade2Grey is a single step the caller paces; the others are whole fades of
// 63 steps, one per display refresh.
#pragma once

namespace demo {

void Fade2Grey();
void Fade2Black();
void Fade2White();
// Toward a monochrome of the named colour: that component goes to the entry's grey level,
// the other two to 0.
void Fade2Red();
void Fade2Green();
void Fade2Blue();

}  // namespace demo
