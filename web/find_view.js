'use strict';
const find_view = {init() {}};
