// Sending operations of a session owner and the hand-over of the server role.
