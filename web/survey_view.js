'use strict';
const survey_view = {init() {}, relabel() {}, set_limits() {}};
