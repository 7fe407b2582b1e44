// Implemented with the encoders.
