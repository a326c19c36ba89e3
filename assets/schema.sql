-- The weather log. Qyb.db and the project-file template QybMb.db are both made from this.
-- Dates are stored as yyyy-MM-dd text, so date() gives them back unchanged.

CREATE TABLE ProjectInfo (
    ProjectID    INTEGER PRIMARY KEY,
    ProjectNo    TEXT,
    ProjectName  TEXT,
    ProjectPlace TEXT
);

CREATE TABLE WeatherRecord (
    WeatherID   INTEGER PRIMARY KEY,
    ProjectID   INTEGER,
    WeatherDate DATE,
    Am          INTEGER,
    Pm          INTEGER
);

-- Month, year and day lookups of one project read only the days asked for, from the index
-- alone. Keyed on date() as the statements read it, so rows stored in another date form are
-- found the same way.
CREATE INDEX WeatherRecord_Project_Day ON WeatherRecord
    (ProjectID, date(WeatherDate), WeatherDate, Am, Pm);
